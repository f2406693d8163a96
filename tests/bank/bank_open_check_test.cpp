#include "bank/bank_open_check.h"

#include <algorithm>
#include <set>
#include <string>

#include "bank/bank_check.h"
#include "gtest/gtest.h"
#include "support/damaged_banks.h"
#include "support/raw_bank.h"

namespace velmorandet::testing {
namespace {

std::set<std::string> ProblemsOf(const std::string& dir, bool full) {
  TestBank bank;
  AimBankAt(bank, dir);
  std::set<std::string> problems;
  const auto report = [&](const BankProblem& problem) { problems.insert(FormatProblem(problem)); };
  EXPECT_GE(full ? CheckBank(bank, report) : CheckBankStructure(bank, report), 0);
  return problems;
}

// The check at open states its problems as the full check does: each is one of the full check's.
TEST(BankOpenCheckTest, FindsEveryDamageOfTheFilesAsTheFullCheckDoes) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    DamagedBankCopy bank;
    damage.apply(bank.dir());
    const std::set<std::string> at_open = ProblemsOf(bank.dir(), false);
    const std::set<std::string> full = ProblemsOf(bank.dir(), true);
    ASSERT_FALSE(at_open.empty());
    EXPECT_TRUE(std::any_of(at_open.begin(), at_open.end(), [&](const std::string& problem) {
      return problem.rfind(std::string(damage.file) + ": ", 0) == 0;
    })) << *at_open.begin();
    for (const std::string& problem : at_open) EXPECT_EQ(full.count(problem), 1u) << problem;
  }
  EXPECT_TRUE(ProblemsOf(SoundDamageBank().dir(), false).empty());
}

}  // namespace
}  // namespace velmorandet::testing
