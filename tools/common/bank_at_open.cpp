#include "common/bank_at_open.h"

#include <cstdio>

#include "bank/bank_open_check.h"

namespace velmorandet {

bool BankSoundAtOpen(const char* program, Bank& bank) {
  const long problems = CheckBankStructure(bank, [&](const BankProblem& problem) {
    std::fprintf(stderr, "%s: %s%s\n", program, bank.path.c_str(), FormatProblem(problem).c_str());
  });
  if (problems == 0) return true;
  std::fprintf(stderr, "%s: the bank in %s is damaged (velmorandet-check %s lists every problem)\n",
               program, bank.path.c_str(), bank.path.c_str());
  return false;
}

}  // namespace velmorandet
