#include "search/abstract_scan.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "search/engine_fixture.h"

namespace velmorandet::testing {
namespace {

struct Hit {
  ReferenceNumber reference;
  int position;
  std::string text, marks;
  bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Hit& hit) {
  return out << hit.reference << "@" << hit.position << " \"" << hit.text << "\" \"" << hit.marks
             << "\"";
}

class HitCollector : public Recording<AbstractSearchProgress> {
 public:
  explicit HitCollector(int stop_after = -1) : stop_after_(stop_after) {}
  bool Found(const AbstractHit& hit) override {
    hits.push_back({hit.reference, hit.position, std::string(hit.text), std::string(hit.marks)});
    return static_cast<int>(hits.size()) != stop_after_;
  }
  std::vector<Hit> hits;

 private:
  int stop_after_;
};

class AbstractSearchTest : public ::testing::Test {
 protected:
  std::vector<Hit> Search(const std::string& context, bool mismatches) {
    HitCollector hits;
    SearchAbstracts(bank_.bank, {.context = context, .mismatches = mismatches}, hits);
    return hits.hits;
  }
  FixtureBank fixture_{MixedCaseReferences()};
  EngineBank bank_{fixture_.dir()};
};

std::vector<ReferenceNumber> ReferencesOf(const std::vector<Hit>& hits) {
  std::vector<ReferenceNumber> references;
  for (const Hit& hit : hits) references.push_back(hit.reference);
  return references;
}

TEST_F(AbstractSearchTest, ExactContextsMatchLettersInEitherCase) {
  const struct {
    const char* context;
    std::vector<ReferenceNumber> references;
  } cases[] = {
      {"GATC", {2, 7}},          // GATC, Gatc
      {"GTTC", {3}},             // gttc
      {"A-C", {2, 5, 6, 7}},     // "ATC" of GATC, abc AxC, a-c, "atc" of Gatc
      {"-BC", {7}},              // the first character is literal: only "-bc"
      {"G-TC", {2, 3, 7, 9}},    // GATC, gttc, Gatc, g-tc
      {"ZZZZ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReferencesOf(Search(c.context, false)), c.references) << c.context;
  }
}

TEST_F(AbstractSearchTest, ExactHitsGiveThePlaceOfTheMatch) {
  EXPECT_EQ(Search("GATC", false).front(), (Hit{2, 5, "", ""}));
}

TEST_F(AbstractSearchTest, MismatchesFollowTheRuleWithLettersOfEitherCase) {
  const struct {
    const char* context;
    std::vector<Hit> hits;
  } cases[] = {
      // GATC exactly; gttc (one mismatch, 75 per cent); Gatc; gxtc is in a title only;
      // "gatx" one mismatch at the end. gtac (two in a row) and GttA (50 per cent) fail.
      {"GATC",
       {{2, 5, "GATC", "****"}, {3, 8, "gttc", "* **"}, {7, 24, "Gatc", "****"},
        {9, 10, "g-tc", "* **"}}},
      // The first character must be equal: "XATC" never matches.
      {"XATC", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(c.context, true), c.hits) << c.context;
  }
}

TEST_F(AbstractSearchTest, AHitAnsweredWithFalseStopsTheSearch) {
  HitCollector hits(1);
  EXPECT_EQ(SearchAbstracts(bank_.bank, {.context = "GATC"}, hits), ScanEnd::kOverflowed);
  EXPECT_EQ(ReferencesOf(hits.hits), std::vector<ReferenceNumber>{2});
  struct CancelAt4 : HitCollector {
    bool Continue(std::int64_t r) override { return r != 4; }
  } early;
  EXPECT_EQ(SearchAbstracts(bank_.bank, {.context = "G"}, early), ScanEnd::kCancelled);
  EXPECT_EQ(ReferencesOf(early.hits), (std::vector<ReferenceNumber>{2, 3}));
}

TEST(MatchWithMismatchesTest, TheRuleAtOnePlace) {
  const struct {
    const char* text;
    const char* context;
    int length;
    const char* marks;
  } cases[] = {
      {"GATC", "GATC", 4, "****"},
      {"gatc", "GATC", 4, "****"},        // letters in either case
      {"GaTc", "GATC", 4, "****"},
      {"XATC", "GATC", 0, ""},            // the first character must be equal
      {"GXTC", "GATC", 4, "* **"},        // one mismatch: 3 of 4 = 75 per cent
      {"GXXC", "GATC", 0, ""},            // two mismatches in a row
      {"GXTXC", "GATCC", 0, ""},          // 3 of 5 = 60 per cent
      {"GATCGXTCGA", "GATCGATCGA", 10, "***** ****"},
      {"GXTCGXTCGA", "GATCGATCGA", 10, "* *** ****"},  // two apart: 80 per cent
      {"GXTCGXTCXA", "GATCGATCGA", 10, "* *** ** *"},  // 70 per cent exactly
      {"GXTCXXTCGA", "GATCGATCGA", 0, ""},             // two in a row
      {"G?TC", "G-TC", 4, "* **"},        // "-" takes any character without counting as equal
      {"GAT", "GATC", 0, ""},             // the text ends first
  };
  for (const auto& c : cases) {
    std::string marks;
    const int length = MatchWithMismatches(c.text, c.context, 1, marks);
    EXPECT_EQ(length, c.length) << c.text << " / " << c.context;
    if (length > 0) {
      EXPECT_EQ(marks, c.marks) << c.text << " / " << c.context;
    }
  }
}

}  // namespace
}  // namespace velmorandet::testing
