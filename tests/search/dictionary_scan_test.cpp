#include "search/dictionary_scan.h"

#include <random>
#include <string>
#include <vector>

#include "bank/field_tables.h"
#include "gtest/gtest.h"
#include "search/engine_fixture.h"

namespace velmorandet::testing {
namespace {

class ObjectSearchTest : public ::testing::Test {
 protected:
  std::vector<std::string> Texts(const ObjectSearchResult& result, FieldKind kind) {
    const DictionaryObjects dictionary(bank_.bank, kind);
    std::vector<std::string> texts;
    for (ObjectNumber e : result.objects) {
      dictionary.TextOf(e, texts.emplace_back());
    }
    return texts;
  }
  ObjectSearchResult Search(FieldKind kind, const std::string& context, ContextRule rule,
                            int capacity = 1998) {
    ObjectSearchProgress silent;
    return SearchDictionaryObjects(bank_.bank, kind, ContextMatcher(context, rule), capacity,
                                   silent);
  }

  FixtureBank fixture_{MixedCaseReferences()};
  EngineBank bank_{fixture_.dir()};
};

TEST_F(ObjectSearchTest, ContextsFindTheirObjectsInEitherLetterCase) {
  const struct {
    FieldKind kind;
    const char* context;
    ContextRule rule;
    std::vector<std::string> texts;  // in dictionary order
  } cases[] = {
      {kTitles, "KINASE", ContextRule::kSubstring,
       {"Kinase activity of T-cell receptors", "KINASE IN CAPITALS",
        "Two Smiths in one paper on kinase"}},
      {kTitles, "kinase", ContextRule::kSubstring,
       {"Kinase activity of T-cell receptors", "KINASE IN CAPITALS",
        "Two Smiths in one paper on kinase"}},
      {kTitles, "T-CELL", ContextRule::kSubstring, {"Kinase activity of T-cell receptors"}},
      {kTitles, "T-CELL", ContextRule::kWildcard,
       {"Kinase activity of T-cell receptors", "Phosphatase and txcell markers"}},
      {kTitles, "-BC", ContextRule::kWildcard, {}},  // the first character is literal
      {kKeywords, "KINASE", ContextRule::kSubstring, {"KINASE", "Kinase", "kinase"}},
      {kAuthors, "SMITH J.", ContextRule::kSubstring, {"Smith J.", "smith j."}},
      {kJournalReferences, "MOL. BIOL. 20", ContextRule::kSubstring,
       {"J. Mol. Biol. 200:1-10(1988)", "J. Mol. Biol. 201:20-30(1988)"}},
      {kTitles, "ZZZ", ContextRule::kSubstring, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Texts(Search(c.kind, c.context, c.rule), c.kind), c.texts)
        << c.kind << " \"" << c.context << "\"";
  }
}

TEST_F(ObjectSearchTest, ReportsEachObjectInOrderAndFoundTexts) {
  struct Progress : Recording<ObjectSearchProgress> {
    void Found(int count, ObjectNumber object, std::string_view text) override {
      calls.push_back(
          Numbered('F', count).append(":").append(std::to_string(object)).append(":").append(text));
    }
  } progress;
  const DictionaryObjects keywords(bank_.bank, kKeywords);
  const ObjectNumber end = keywords.End();
  const ObjectSearchResult result = SearchDictionaryObjects(
      bank_.bank, kKeywords, ContextMatcher("PHOSPH", ContextRule::kSubstring), 1998, progress);
  ASSERT_EQ(result.objects.size(), 1u);
  const ObjectNumber found = result.objects[0];
  std::vector<std::string> expected = {Numbered('S', end - 2)};
  for (ObjectNumber e = 2; e < end; ++e) {
    expected.push_back(Numbered('C', e));
    if (e == found) expected.push_back(std::string("F1:").append(std::to_string(e)) + ":phosphatase");
    expected.push_back(Numbered('D', e).append(e == found ? "+" : "-"));
  }
  EXPECT_EQ(progress.calls, expected);
  EXPECT_EQ(result.end, ScanEnd::kCompleted);
}

TEST_F(ObjectSearchTest, StopsAfterTheObjectThatPassesTheCapacity) {
  Recording<ObjectSearchProgress> progress;
  const ObjectSearchResult result = SearchDictionaryObjects(
      bank_.bank, kTitles, ContextMatcher("A", ContextRule::kSubstring), 2, progress);
  EXPECT_EQ(result.objects.size(), 3u);
  EXPECT_EQ(result.end, ScanEnd::kOverflowed);
  EXPECT_EQ(progress.calls.back(), "O");
}

TEST_F(ObjectSearchTest, ACancelledSearchKeepsWhatItFoundBefore) {
  Recording<ObjectSearchProgress> progress(4);
  const ObjectSearchResult result = SearchDictionaryObjects(
      bank_.bank, kTitles, ContextMatcher("", ContextRule::kSubstring), 1998, progress);
  EXPECT_EQ(result.objects, (std::vector<ObjectNumber>{2, 3}));
  EXPECT_EQ(result.end, ScanEnd::kCancelled);
}

TEST_F(ObjectSearchTest, AFieldTheBankLacksFindsNothing) {
  FixtureBank without_titles(MixedCaseReferences(), [] {
    BuildOptions options;
    options.omit_fields.insert(kTitles);
    return options;
  }());
  EngineBank bank(without_titles.dir());
  ObjectSearchProgress silent;
  EXPECT_TRUE(SearchDictionaryObjects(bank.bank, kTitles,
                                      ContextMatcher("A", ContextRule::kSubstring), 1998, silent)
                  .objects.empty());
}

// The search of a context reads only the texts whose code bytes may hold it: it reports what the
// same test reports over every decoded text, for contexts taken from the texts of each field,
// changed, with "-" plain and as a wildcard, and with the cache off.
TEST_F(ObjectSearchTest, ReadingOnlyTheTextsWhoseCodeMayHoldTheContextChangesNothing) {
  bank_.bank.bank().dictionary_cache().SetBound(0);
  std::mt19937 random(1994);
  for (const FieldKind kind : {kTitles, kJournalReferences, kAuthors, kKeywords, kIndexNames}) {
    const DictionaryObjects dictionary(bank_.bank, kind);
    for (int trial = 0; trial < 60; ++trial) {
      std::string text;
      dictionary.TextOf(2 + static_cast<ObjectNumber>(random() % (dictionary.End() - 2)), text);
      if (text.size() < 2) continue;
      std::string context = text.substr(random() % (text.size() - 1), 2 + random() % 8);
      if (random() % 3 == 0) context[random() % context.size()] = "-xA "[random() % 4];
      for (const ContextRule rule : {ContextRule::kSubstring, ContextRule::kWildcard}) {
        const ContextMatcher matcher(context, rule);
        const auto calls = [&](bool with_pieces) {
          Recording<ObjectSearchProgress> progress;
          const ObjectTest test = [matcher](std::string_view t) { return matcher.Holds(t); };
          const ObjectSearchResult found =
              with_pieces ? SearchDictionaryObjects(bank_.bank, kind, matcher, 1998, progress)
                          : SearchDictionaryObjects(bank_.bank, kind, test, 1998, progress);
          progress.calls.push_back(std::to_string(found.objects.size()).append(" objects"));
          return progress.calls;
        };
        ASSERT_EQ(calls(true), calls(false)) << "kind " << kind << " \"" << context << '"';
      }
    }
  }
}

}  // namespace
}  // namespace velmorandet::testing
