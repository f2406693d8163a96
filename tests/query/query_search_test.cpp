// The query's search against the browser's own screens, driven on the virtual terminal with the
// same contexts, and against the plain answers worked out from the sample references.
#include "query/query_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "query/query_rig.h"
#include "search/dictionary_scan.h"
#include "search/number_file_format.h"
#include "select/abstract_selection.h"
#include "select/dictionary_selection.h"
#include "select/group_selection.h"
#include "select/sample_bank.h"
#include "select/select_rig.h"
#include "support/work_dir.h"

namespace velmorandet::testing {
namespace {

const std::string& SampleDir(bool reverse_files) { return SampleBank(reverse_files).dir(); }

ReferenceSet Query(bool reverse_files, const QueryConditions& conditions) {
  const QueryResult result = QueryBank(SampleDir(reverse_files), conditions);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(std::is_sorted(result.references.begin(), result.references.end()));
  EXPECT_EQ(AsSet(result.references).size(), result.references.size()) << "each reference once";
  return AsSet(result.references);
}

// ---- The browser's screens, as a user runs them ----

// SELECT_REF, one of Titles, Journals, Authors, Keywords: the context typed.
ReferenceSet BrowserDictionarySelection(bool reverse_files, FieldKind kind, std::string_view typed) {
  SelectRig rig(SampleDir(reverse_files));
  rig.Pause();
  rig.Type(typed);
  rig.Pause();
  SelectByDictionaryContext(rig.session, kind);
  return rig.BufferSet();
}

// SELECT_REF, "Set of different field contexts": the title context typed, an author and a
// keyword picked from their dictionaries (the browser opens on its last row), then F1.
ReferenceSet BrowserGroupSelection(bool reverse_files, std::optional<std::string> title,
                                   std::optional<std::string> author,
                                   std::optional<std::string> keyword) {
  SelectRig rig(SampleDir(reverse_files));
  int line = 1;
  const auto enter = [&](int to) {
    for (; line < to; ++line) rig.terminal.AddKey(kKeyDown);
    for (; line > to; --line) rig.terminal.AddKey(kKeyUp);
    rig.terminal.AddKey(kKeyEnter);
  };
  const auto pick = [&](FieldKind kind, const std::string& entry) {
    const std::int32_t object = rig.ObjectOf(kind, entry);
    ASSERT_NE(object, 0) << entry;
    enter(kind == kAuthors ? 2 : 3);
    rig.Type("");
    for (std::int32_t o = rig.DictionaryEnd(kind) - 1; o > object; --o) {
      rig.terminal.AddKey(kKeyUp);
    }
    rig.terminal.AddKey(kKeyEnter);
  };
  if (title) {
    enter(1);
    rig.Type(*title);
  }
  if (author) pick(kAuthors, *author);
  if (keyword) pick(kKeywords, *keyword);
  rig.terminal.AddKey(kKeyF1);
  rig.Pause();
  rig.terminal.AddKey(kKeyEsc);
  GroupContextSelection(rig.session);
  return rig.BufferSet();
}

// SELECT_REF, Abstract: the context typed, "Allow mismatches?" answered.
ReferenceSet BrowserAbstractSearch(bool reverse_files, std::string_view typed, bool mismatches) {
  SelectRig rig(SampleDir(reverse_files));
  rig.Type(typed);
  rig.terminal.AddText(mismatches ? "y" : "n");
  rig.Pause();
  AbstractContextSearch(rig.session);
  return rig.BufferSet();
}

std::string ReverseFilesName(const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "With" : "Without";
}

class QueryAgreesWithTheBrowserTest : public ::testing::TestWithParam<bool> {};

TEST_P(QueryAgreesWithTheBrowserTest, DictionaryContexts) {
  struct Case {
    FieldKind kind;
    const char* typed;
  };
  const Case cases[] = {
      {kTitles, "ase"},      {kTitles, "T-CELL"},        {kTitles, "OF"},
      {kTitles, "kinase"},   {kTitles, "NOTHING HERE"},  {kKeywords, "t-cell"},
      {kKeywords, "ASE"},    {kAuthors, "SMITH"},        {kAuthors, "."},
      {kAuthors, "NOBODY"},  {kJournalReferences, "(1989)"}, {kJournalReferences, "1-10"},
      {kJournalReferences, "Cell"},
  };
  int nonempty = 0;
  for (const Case& c : cases) {
    QueryConditions conditions;
    conditions.contexts = {Context(c.kind, c.typed)};
    const ReferenceSet browser = BrowserDictionarySelection(GetParam(), c.kind, c.typed);
    EXPECT_EQ(Query(GetParam(), conditions), browser) << c.kind << " \"" << c.typed << "\"";
    nonempty += browser.empty() ? 0 : 1;
  }
  EXPECT_GE(nonempty, 9) << "the screens found nothing: the script went wrong";
}

TEST_P(QueryAgreesWithTheBrowserTest, TitlePatternsAsTheGroupSelectionsTitleContext) {
  int nonempty = 0;
  for (const char* typed : {"T-CELL", "KIN-SE", "-", "GAT", "A", "ase", "-BC", "NOTHING"}) {
    QueryConditions conditions;
    conditions.contexts = {Context(kTitles, typed, true)};
    const ReferenceSet browser = BrowserGroupSelection(GetParam(), typed, {}, {});
    EXPECT_EQ(Query(GetParam(), conditions), browser) << "\"" << typed << "\"";
    nonempty += browser.empty() ? 0 : 1;
  }
  EXPECT_EQ(nonempty, 6) << "the screens found nothing: the script went wrong";
}

TEST_P(QueryAgreesWithTheBrowserTest, GroupsOfAnAuthorAKeywordAndATitlePattern) {
  // Each author and keyword context here is held by exactly one dictionary object, the one the
  // browser's user picks.
  struct Case {
    std::optional<std::string> title, author, keyword;
  };
  const Case cases[] = {
      {std::nullopt, "SMITH J.", "KINASE"},
      {std::nullopt, "BROWN C.", "TRANSPORT"},
      {"KINASE", "JONES A.", std::nullopt},
      {"KIN-SE", "SMITH J.", "KINASE"},
      {"KINASE", "SMITHSON K.", std::nullopt},
      {"A", "WHITE D.", std::nullopt},
      {"GAT", std::nullopt, "TRANSPORT"},
  };
  int nonempty = 0;
  for (const Case& c : cases) {
    QueryConditions conditions;
    if (c.title) conditions.contexts.push_back(Context(kTitles, *c.title, true));
    if (c.author) conditions.contexts.push_back(Context(kAuthors, *c.author));
    if (c.keyword) conditions.contexts.push_back(Context(kKeywords, *c.keyword));
    const ReferenceSet browser = BrowserGroupSelection(GetParam(), c.title, c.author, c.keyword);
    EXPECT_EQ(Query(GetParam(), conditions), browser)
        << c.title.value_or("-") << " / " << c.author.value_or("-") << " / "
        << c.keyword.value_or("-");
    nonempty += browser.empty() ? 0 : 1;
  }
  EXPECT_EQ(nonempty, 7) << "the screens found nothing: the script went wrong";
}

TEST_P(QueryAgreesWithTheBrowserTest, AbstractContexts) {
  struct Case {
    const char* typed;
    bool mismatches;
  };
  const Case cases[] = {
      {"GATC", false}, {"GATC", true},  {"gatc", false}, {"A-C", false}, {"AC", false},
      {"-BC", false},  {"G-TC", true},  {"G-TC", false}, {"GAT", true},  {"GTTC", true},
      {"ZZZZ", true},
  };
  int nonempty = 0;
  for (const Case& c : cases) {
    QueryConditions conditions;
    conditions.abstract = c.typed;
    conditions.mismatches = c.mismatches;
    const ReferenceSet browser = BrowserAbstractSearch(GetParam(), c.typed, c.mismatches);
    EXPECT_EQ(Query(GetParam(), conditions), browser)
        << "\"" << c.typed << "\"" << (c.mismatches ? " with mismatches" : "");
    nonempty += browser.empty() ? 0 : 1;
  }
  EXPECT_GE(nonempty, 8) << "the screens found nothing: the script went wrong";
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, QueryAgreesWithTheBrowserTest, ::testing::Bool(),
                         ReverseFilesName);

// ---- Conditions combined, against the plain answers ----

ReferenceSet AllSampleReferences() {
  ReferenceSet all;
  for (std::size_t i = 0; i < SampleReferences().size(); ++i) all.insert(static_cast<std::int32_t>(i + 2));
  return all;
}

ReferenceSet Both(const ReferenceSet& a, const ReferenceSet& b) {
  ReferenceSet both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.begin()));
  return both;
}

// The plain answer of each condition, from the references themselves.
ReferenceSet PlainAnswer(const QueryConditions& conditions) {
  const std::vector<SourceReference> refs = SampleReferences();
  ReferenceSet answer = AllSampleReferences();
  for (const FieldContext& c : conditions.contexts) {
    const std::string context = Upper(c.context);
    answer = Both(answer, ReferencesWhere(refs, c.kind, [&](const std::string& value) {
                    return c.wildcard ? WildcardHolds(value, context) : PlainHolds(value, context);
                  }));
  }
  if (!conditions.numbers.empty()) {
    answer = Both(answer, ReferenceSet(conditions.numbers.begin(), conditions.numbers.end()));
  }
  if (!conditions.index_names.empty()) {
    answer = Both(answer, ReferencesWhere(refs, kIndexNames, [&](const std::string& id) {
                    return std::find(conditions.index_names.begin(), conditions.index_names.end(),
                                     id) != conditions.index_names.end();
                  }));
  }
  if (conditions.abstract) {
    const std::string motif = Upper(*conditions.abstract);
    answer = Both(answer, ReferencesWhere(refs, kAbstracts, [&](const std::string& abstract) {
                    return conditions.mismatches ? ApproximatelyHolds(abstract, motif)
                                                 : WildcardHolds(abstract, motif);
                  }));
  }
  return answer;
}

class QueryConditionsTest : public ::testing::TestWithParam<bool> {};

TEST_P(QueryConditionsTest, EveryConditionAloneAndCombined) {
  struct Case {
    const char* name;
    QueryConditions conditions;
  };
  const auto with = [](std::vector<FieldContext> contexts) {
    QueryConditions c;
    c.contexts = std::move(contexts);
    return c;
  };
  std::vector<Case> cases = {
      {"title", with({Context(kTitles, "KINASE")})},
      {"title pattern", with({Context(kTitles, "T-CELL", true)})},
      {"author", with({Context(kAuthors, "SMITH")})},
      {"journal", with({Context(kJournalReferences, "Nature")})},
      {"keyword", with({Context(kKeywords, "T-CELL")})},
      {"title and author", with({Context(kTitles, "KINASE"), Context(kAuthors, "SMITH")})},
      {"two titles", with({Context(kTitles, "OF"), Context(kTitles, "CELL")})},
      {"keyword and journal", with({Context(kKeywords, "T-CELL"), Context(kJournalReferences, "Cell")})},
      {"author, keyword, title pattern",
       with({Context(kTitles, "A-", true), Context(kAuthors, "SMITH"), Context(kKeywords, "KINASE")})},
  };
  cases.push_back({"numbers", {}});
  cases.back().conditions.numbers = {2, 5, 7, 99, 1, -4, 5};
  cases.push_back({"numbers and title (checked on the candidates)", {}});
  cases.back().conditions.numbers = {2, 3, 4, 5, 7};
  cases.back().conditions.contexts = {Context(kTitles, "KINASE")};
  cases.push_back({"numbers and journal (checked on the candidates)", {}});
  cases.back().conditions.numbers = {3, 7, 9, 10};
  cases.back().conditions.contexts = {Context(kJournalReferences, "Nature")};
  cases.push_back({"index names", {}});
  cases.back().conditions.index_names = {"S05", "S07", "NOSUCH", "s02"};
  cases.push_back({"index names and author", {}});
  cases.back().conditions.index_names = {"S05", "S07", "S08"};
  cases.back().conditions.contexts = {Context(kAuthors, "SMITH")};
  cases.push_back({"abstract", {}});
  cases.back().conditions.abstract = "GATC";
  cases.push_back({"abstract with mismatches and keyword", {}});
  cases.back().conditions.abstract = "GATC";
  cases.back().conditions.mismatches = true;
  cases.back().conditions.contexts = {Context(kKeywords, "KINASE")};
  cases.push_back({"abstract and title pattern", {}});
  cases.back().conditions.abstract = "A-C";
  cases.back().conditions.contexts = {Context(kTitles, "A", true)};
  cases.push_back({"abstract and numbers", {}});
  cases.back().conditions.abstract = "GAT";
  cases.back().conditions.mismatches = true;
  cases.back().conditions.numbers = {2, 11};
  cases.push_back({"everything", {}});
  cases.back().conditions.abstract = "GATC";
  cases.back().conditions.numbers = {2, 7, 9};
  cases.back().conditions.index_names = {"S02", "S07"};
  cases.back().conditions.contexts = {Context(kAuthors, "SMITH J."), Context(kKeywords, "KINASE"),
                                      Context(kTitles, "KINASE"), Context(kJournalReferences, "(19")};
  for (const Case& c : cases) {
    EXPECT_EQ(Query(GetParam(), c.conditions), PlainAnswer(c.conditions)) << c.name;
  }
}

TEST_P(QueryConditionsTest, NoConditionIsEveryReference) {
  EXPECT_EQ(Query(GetParam(), {}), AllSampleReferences());
}

TEST_P(QueryConditionsTest, TheLimitKeepsTheFirstReferences) {
  QueryConditions all;
  all.limit = 3;
  EXPECT_EQ(Query(GetParam(), all), (ReferenceSet{2, 3, 4}));
  QueryConditions abstract;
  abstract.abstract = "GATC";
  abstract.mismatches = true;
  const ReferenceSet every = PlainAnswer(abstract);
  ASSERT_GE(every.size(), 3u);
  abstract.limit = 2;
  EXPECT_EQ(Query(GetParam(), abstract), (ReferenceSet{*every.begin(), *std::next(every.begin())}));
  QueryConditions author;
  author.contexts = {Context(kAuthors, "SMITH")};
  author.limit = 1;
  EXPECT_EQ(Query(GetParam(), author), ReferenceSet{2});
}

TEST_P(QueryConditionsTest, AbstractMatchesCarryThePlaceAndTheAlignment) {
  QueryConditions conditions;
  conditions.abstract = "GATC";
  conditions.mismatches = true;
  conditions.numbers = {3};
  const QueryResult result = QueryBank(SampleDir(GetParam()), conditions);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.references, std::vector<std::int32_t>{3});
  ASSERT_EQ(result.matches.size(), 1u);
  // "A SITE GTTC WAS FOUND IN THE GENE."
  EXPECT_EQ(result.matches[0].position, 8);
  EXPECT_EQ(result.matches[0].text, "GTTC");
  EXPECT_EQ(result.matches[0].marks, "* **");
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, QueryConditionsTest, ::testing::Bool(),
                         ReverseFilesName);

// ---- Number files, absent fields, no screen limits ----

TEST(QueryInFileTest, ReadsTheFileAsTheBrowserReadsIt) {
  ScopedWorkDir work;
  struct Case {
    const char* name;
    std::string bytes;
    ReferenceSet expected;
  };
  const Case cases[] = {
      // The index part wins: the names give 5 and 7, whatever the numbers say.
      {"by names", FormatNumberPart(std::vector<std::int32_t>{2, 3}) + FormatIndexPart({"S05", "S07"}),
       {5, 7}},
      // Without it the numbers, those outside the bank and repeats passed over.
      {"by numbers", FormatNumberPart(std::vector<std::int32_t>{1, 3, 3, 99, 4, 0, -2}), {3, 4}},
      {"a name the bank lacks", FormatNumberPart(std::vector<std::int32_t>{2, 3}) +
                                    FormatIndexPart({"S05", "GONE"}),
       {5}},
      {"empty", FormatNumberPart(std::vector<std::int32_t>{}), {}},
  };
  for (const Case& c : cases) {
    WriteFileBytes("list.nom", c.bytes);
    QueryConditions conditions;
    conditions.in_file = work.path() + "list.nom";
    EXPECT_EQ(Query(true, conditions), c.expected) << c.name;
    conditions.contexts = {Context(kAuthors, "SMITH")};
    EXPECT_EQ(Query(false, conditions), Both(c.expected, PlainAnswer(conditions))) << c.name;
  }
}

TEST(QueryInFileTest, AFileThatCannotBeReadIsAnError) {
  ScopedWorkDir work;
  WriteFileBytes("short.nom", " 3\r\n2 3\r\n");
  ASSERT_EQ(mkfifo("fifo.nom", 0600), 0);
  for (const std::string& path : {work.path() + "short.nom", work.path() + "missing.nom",
                                  work.path(), work.path() + "fifo.nom"}) {
    QueryConditions conditions;
    conditions.in_file = path;
    const QueryResult result = QueryBank(SampleDir(true), conditions);
    EXPECT_FALSE(result.ok) << path;
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_TRUE(result.references.empty());
  }
}

TEST(QueryFieldsTest, AConditionOnAFieldTheBankLacksIsAnError) {
  BuildOptions options;
  options.omit_fields = {kAbstracts, kKeywords};
  const FixtureBank bank(SampleReferences(), options);
  QueryConditions abstract;
  abstract.abstract = "GATC";
  QueryResult result = QueryBank(bank.dir(), abstract);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "the bank holds no abstracts");
  QueryConditions keyword;
  keyword.contexts = {Context(kKeywords, "KINASE")};
  result = QueryBank(bank.dir(), keyword);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "the bank holds no keywords");
  QueryConditions title;
  title.contexts = {Context(kTitles, "KINASE")};
  EXPECT_TRUE(QueryBank(bank.dir(), title).ok);
}

TEST(QueryOneShotTest, KeepsNoExpandedDictionaryForSearchesThatWillNotCome) {
  TestBank bank;
  ASSERT_TRUE(bank.Open(SampleDir(true)));
  const std::size_t bound = bank.bank().dictionary_cache().bound_bytes();
  ASSERT_GT(bound, 0u) << "the test needs the cache on (VELMORANDET_CACHE_MB unset)";
  ProgressLine silent(nullptr, false);
  for (const FieldKind kind : {kTitles, kJournalReferences, kAuthors, kKeywords}) {
    QueryConditions conditions;
    conditions.contexts = {Context(kind, "A")};
    EXPECT_TRUE(RunQuery(bank, conditions, silent).ok);
    EXPECT_EQ(bank.bank().dictionary_cache().Bytes(), 0u) << "field " << kind;
    EXPECT_EQ(bank.bank().dictionary_cache().bound_bytes(), bound);
  }
}

TEST(QueryOneShotTest, LeavesWhatOtherSearchesOfTheBankKeepAsItWas) {
  // A browser-like search keeps the titles; the one-shot queries of the same Bank object, before
  // and beside another search, neither drop them nor keep anything of their own.
  TestBank bank;
  ASSERT_TRUE(bank.Open(SampleDir(true)));
  DictionaryCache& cache = bank.bank().dictionary_cache();
  ObjectSearchProgress quiet;
  (void)SearchDictionaryObjects(bank.bank(), kTitles, ContextMatcher("\x01", ContextRule::kSubstring),
                                0, quiet);
  cache.WaitForGathering();
  const std::shared_ptr<const ExpandedDictionary> titles = cache.Find(kTitles);
  ASSERT_NE(titles, nullptr);
  ProgressLine silent(nullptr, false);
  for (const FieldKind kind : {kTitles, kAuthors}) {
    QueryConditions conditions;
    conditions.contexts = {Context(kind, "A")};
    EXPECT_TRUE(RunQuery(bank, conditions, silent).ok);
  }
  cache.WaitForGathering();
  EXPECT_EQ(cache.Find(kTitles), titles);
  EXPECT_EQ(cache.Find(kAuthors), nullptr);
  EXPECT_EQ(cache.Bytes(), titles->Bytes());
}

TEST(QueryLimitsTest, NoScreenLimitOnTheNumberOfObjectsOrReferences) {
  // 2500 titles hold "TITLE": the browser's lists stop at 1999, the query does not.
  for (const bool reverse_files : {true, false}) {
    BuildOptions options;
    options.reverse_files = reverse_files;
    const FixtureBank bank(NumberedReferences(2500), options);
    QueryConditions conditions;
    conditions.contexts = {Context(kTitles, "TITLE")};
    const QueryResult result = QueryBank(bank.dir(), conditions);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.references.size(), 2500u);
    EXPECT_EQ(result.references.front(), 2);
    EXPECT_EQ(result.references.back(), 2501);
    EXPECT_TRUE(result.warnings.empty());
  }
}

}  // namespace
}  // namespace velmorandet::testing
