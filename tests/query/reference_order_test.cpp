// The order of velmorandet-query's output: each key with and without --reverse on a bank whose
// values tie, differ only in letter case, and are missing; the limit taken after the order; the
// abstract matches moved with their references.
#include "query/reference_order.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "query/query_rig.h"
#include "select/sample_bank.h"

namespace velmorandet::testing {
namespace {

// References 2..6.
const FixtureBank& OrderBank() {
  static const FixtureBank bank({
      MakeReference("B1", {"Zeta A."}, "beta title", "A 1:1(1990)"),
      MakeReference("A2", {}, "Alpha", ""),
      MakeReference("C3", {"alpha B.", "Aaron Z."}, "gamma", "B 2:2(Jan 1985)"),
      MakeReference("D4", {"Beta C."}, "", "C (Berl.) 3:3"),
      MakeReference("E5", {"zeta a."}, "Beta Title", "D 4:4(1990)"),
  });
  return bank;
}

std::vector<std::int32_t> Ordered(const std::string& dir, ResultOrder order,
                                  std::optional<std::int64_t> limit = std::nullopt) {
  QueryResult result = QueryBank(dir, {});
  EXPECT_TRUE(result.ok) << result.error;
  const TestBank bank(dir);
  OrderReferences(bank, order, limit, result);
  return result.references;
}

struct OrderCase {
  SortKey key;
  std::vector<std::int32_t> ascending, reversed;
};

TEST(ReferenceOrderTest, EachKeyFoldsLettersKeepsTiesInNumberOrderAndPutsTheMissingLast) {
  const OrderCase cases[] = {
      {SortKey::kNumber, {2, 3, 4, 5, 6}, {6, 5, 4, 3, 2}},
      {SortKey::kYear, {4, 2, 6, 3, 5}, {2, 6, 4, 3, 5}},
      {SortKey::kAuthor, {4, 5, 2, 6, 3}, {2, 6, 5, 4, 3}},
      {SortKey::kTitle, {3, 2, 6, 4, 5}, {4, 2, 6, 3, 5}},
      {SortKey::kJournal, {2, 4, 5, 6, 3}, {6, 5, 4, 2, 3}},
      {SortKey::kIndex, {3, 2, 4, 5, 6}, {6, 5, 4, 2, 3}},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(Ordered(OrderBank().dir(), {c.key, false}), c.ascending) << static_cast<int>(c.key);
    EXPECT_EQ(Ordered(OrderBank().dir(), {c.key, true}), c.reversed) << static_cast<int>(c.key);
  }
}

TEST(ReferenceOrderTest, TheLimitTakesTheFirstOfTheOrder) {
  EXPECT_EQ(Ordered(OrderBank().dir(), {SortKey::kYear, true}, 2),
            (std::vector<std::int32_t>{2, 6}));
  EXPECT_EQ(Ordered(OrderBank().dir(), {SortKey::kNumber, true}, 1),
            (std::vector<std::int32_t>{6}));
}

TEST(ReferenceOrderTest, AFieldTheBankLacksLeavesTheNumberOrder) {
  BuildOptions options;
  options.omit_fields = {kJournalReferences};
  const FixtureBank bank({MakeReference("X1", {"B A."}, "T1", "A 1:1(1999)"),
                          MakeReference("X2", {"A A."}, "T2", "A 1:1(1980)")},
                         options);
  EXPECT_EQ(Ordered(bank.dir(), {SortKey::kYear, false}), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(Ordered(bank.dir(), {SortKey::kYear, true}), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(Ordered(bank.dir(), {SortKey::kAuthor, false}), (std::vector<std::int32_t>{3, 2}));
}

TEST(ReferenceOrderTest, AbstractMatchesMoveWithTheirReferences) {
  QueryConditions conditions;
  conditions.abstract = "gatc";
  conditions.mismatches = true;
  const std::string& dir = SampleBank(true).dir();
  QueryResult result = QueryBank(dir, conditions);
  ASSERT_TRUE(result.ok);
  ASSERT_GE(result.references.size(), 3u);
  std::map<std::int32_t, std::string> text_of;
  for (std::size_t i = 0; i < result.references.size(); ++i) {
    text_of[result.references[i]] = result.matches[i].text;
  }
  const TestBank bank(dir);
  OrderReferences(bank, {SortKey::kYear, true}, std::nullopt, result);
  ASSERT_EQ(result.matches.size(), result.references.size());
  EXPECT_FALSE(std::is_sorted(result.references.begin(), result.references.end()));
  for (std::size_t i = 0; i < result.references.size(); ++i) {
    EXPECT_EQ(result.matches[i].text, text_of[result.references[i]]) << result.references[i];
  }
}

}  // namespace
}  // namespace velmorandet::testing
