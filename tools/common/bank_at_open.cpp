#include "common/bank_at_open.h"

#include <cstdio>

#include "bank/bank_open_check.h"

namespace velmorandet {

bool BankSoundAtOpen(const char* program, const Bank& bank) {
  const char* dir = bank.path().c_str();
  const long problems = CheckBankStructure(bank, [&](const BankProblem& problem) {
    std::fprintf(stderr, "%s: %s%s\n", program, dir, FormatProblem(problem).c_str());
  });
  if (problems == 0) return true;
  std::fprintf(stderr, "%s: the bank in %s is damaged (velmorandet-check %s lists every problem)\n",
               program, dir, dir);
  return false;
}

}  // namespace velmorandet
