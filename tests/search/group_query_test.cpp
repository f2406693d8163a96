#include "search/group_query.h"

#include <vector>

#include "gtest/gtest.h"
#include "search/engine_fixture.h"

namespace velmorandet::testing {
namespace {

// A query of the given contexts: "" for no title, 0 for no author or keyword. (Built member by
// member: g++ 12 warns of an uninitialised std::optional in designated initialisers that leave
// the title out.)
GroupQuery Query(const char* title, ObjectNumber author = 0, ObjectNumber keyword = 0) {
  GroupQuery query;
  if (*title != '\0') query.title = title;
  if (author != 0) query.author = author;
  if (keyword != 0) query.keyword = keyword;
  return query;
}

class GroupSelectionTest : public ::testing::TestWithParam<bool> {
 protected:
  std::vector<ReferenceNumber> Select(const GroupQuery& query) {
    GroupSteps steps(bank_.bank);
    return SelectByGroup(query, steps);
  }
  FixtureBank fixture_{MixedCaseReferences(), WithReverseFiles(GetParam())};
  EngineBank bank_{fixture_.dir()};
};

TEST_P(GroupSelectionTest, EveryContextMustHold) {
  const ObjectNumber jones = bank_.ObjectOf(kAuthors, "Jones A.");
  const ObjectNumber brown = bank_.ObjectOf(kAuthors, "Brown C.");
  const ObjectNumber t_cell = bank_.ObjectOf(kKeywords, "T-cell");
  ASSERT_NE(jones * brown * t_cell, 0);
  struct Case {
    GroupQuery query;
    std::vector<ReferenceNumber> references;  // in the order of the first list
  };
  const std::vector<Case> cases = {
      {Query("KINASE"), {2, 3, 7}},                 // either letter case
      {Query("T-CELL"), {2, 4}},                    // "-" stands for "x" of txcell
      {Query("", jones), {2, 3, 8}},
      {Query("KINASE", jones), {2, 3}},
      {Query("", jones, t_cell), {2, 8}},
      {Query("NO ", brown, t_cell), {8}},
      {Query("ZZZ", jones), {}},
      {Query(""), {}},
  };
  for (const auto& c : cases) {
    std::vector<ReferenceNumber> found = Select(c.query);
    if (GetParam() && !c.query.author && !c.query.keyword) std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.references) << c.query.title.value_or("") << " " << c.query.author.value_or(0);
  }
}

TEST(GroupListTest, MarkListedAndCompactMarkedKeepTheHoldersInOrder) {
  std::vector<ReferenceNumber> candidates = {5, 3, 9, 3, 7};
  const std::vector<ReferenceNumber> listed = {3, 7, 8};
  MarkListed(candidates, 5, listed);
  EXPECT_EQ(candidates, (std::vector<ReferenceNumber>{5, -3, 9, 3, -7}))
      << "one mark per listed reference, on the first unmarked candidate";
  EXPECT_EQ(CompactMarked(candidates, 5), 2);
  EXPECT_EQ(candidates[0], 3);
  EXPECT_EQ(candidates[1], 7);
}

// A reverse list damaged to hold words that are no reference numbers (0, negative, the most
// negative) gives them no place among the candidates.
TEST(GroupDamageTest, WordsThatAreNoReferenceNumbersAreNoCandidates) {
  FixtureBank fixture(MixedCaseReferences());
  EngineBank bank(fixture.dir());
  const ObjectNumber jones = bank.ObjectOf(kAuthors, "Jones A.");
  class Steps : public GroupSteps {
   public:
    using GroupSteps::GroupSteps;
    int ReferencesOfObject(ObjectNumber, FieldKind, std::span<ReferenceNumber> dest,
                           int) override {
      const ReferenceNumber damaged[] = {3, INT32_MIN, -2, 0, 2};
      std::copy(std::begin(damaged), std::end(damaged), dest.begin());
      return 5;
    }
  } steps(bank.bank);
  EXPECT_EQ(SelectByGroup({.title = "KINASE", .author = jones}, steps),
            (std::vector<ReferenceNumber>{3, 2}));
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, GroupSelectionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

}  // namespace
}  // namespace velmorandet::testing
