// Search expressions run on fixture banks against an evaluation of the same expression written
// out by hand: every reference of the bank read back through the storage layer and tested field
// by field with the plain matchers of the sample bank, without the engine or the parser.
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bank/field_tables.h"
#include "genrefs/reference_generator.h"
#include "gtest/gtest.h"
#include "formats/line_format_reader.h"
#include "query/query_rig.h"
#include "select/sample_bank.h"
#include "support/scoped_environment.h"

namespace velmorandet::testing {
namespace {

using Predicate = std::function<bool(const SourceReference&)>;

bool AnyHolds(const std::vector<std::string>& values, std::string_view context) {
  for (const std::string& value : values) {
    if (PlainHolds(value, context)) return true;
  }
  return false;
}

// The year as the user reads it: the four digits standing alone in the last "(...)" of the
// journal reference.
std::optional<int> YearOf(const std::string& journal) {
  static const std::regex kLastParentheses(R"(\(([^()]*)\)[^()]*$)");
  static const std::regex kFourDigits(R"((^|[^0-9])([0-9]{4})([^0-9]|$))");
  std::smatch parentheses, digits;
  if (!std::regex_search(journal, parentheses, kLastParentheses)) return std::nullopt;
  const std::string inside = parentheses[1];
  if (!std::regex_search(inside, digits, kFourDigits)) return std::nullopt;
  return std::stoi(digits[2]);
}

// The fields' tests, as each tag means them.
Predicate Ti(std::string c) {
  return [c](const SourceReference& r) { return PlainHolds(r.title, c); };
}
Predicate Au(std::string c) {
  return [c](const SourceReference& r) { return AnyHolds(r.authors, c); };
}
Predicate Jo(std::string c) {
  return [c](const SourceReference& r) { return PlainHolds(r.journal, c); };
}
Predicate Kw(std::string c) {
  return [c](const SourceReference& r) { return AnyHolds(r.keywords, c); };
}
Predicate Ab(std::string c) {
  return [c](const SourceReference& r) { return WildcardHolds(r.abstract, c); };
}
Predicate Nm(std::string c) {
  return [c](const SourceReference& r) { return !r.id.empty() && PlainHolds(r.id, c); };
}
Predicate Dp(int first, int last) {
  return [first, last](const SourceReference& r) {
    const std::optional<int> year = YearOf(r.journal);
    return year && *year >= first && *year <= last;
  };
}
Predicate Any(std::string c) {
  return [c](const SourceReference& r) {
    return PlainHolds(r.title, c) || AnyHolds(r.authors, c) || PlainHolds(r.journal, c) ||
           AnyHolds(r.keywords, c) || WildcardHolds(r.abstract, c) ||
           (!r.id.empty() && PlainHolds(r.id, c));
  };
}
Predicate operator&&(Predicate a, Predicate b) {
  return [a, b](const SourceReference& r) { return a(r) && b(r); };
}
Predicate operator||(Predicate a, Predicate b) {
  return [a, b](const SourceReference& r) { return a(r) || b(r); };
}
Predicate operator-(Predicate a, Predicate b) {
  return [a, b](const SourceReference& r) { return a(r) && !b(r); };
}

// A fixture bank and its references as the storage layer gives them back.
struct ReadBank {
  std::string dir;
  std::vector<SourceReference> refs;  // refs[i] is reference i + 2
};

ReadBank ReadBack(const std::string& dir) {
  ReadBank read{dir, {}};
  const TestBank bank(dir);
  const std::int32_t bound = ReadReferenceBound(bank);
  for (std::int32_t r = 2; r < bound; ++r) read.refs.push_back(ReadReference(bank, r));
  return read;
}

const ReadBank& Sample(bool reverse_files) {
  static std::map<bool, ReadBank> banks;
  if (!banks.count(reverse_files)) banks[reverse_files] = ReadBack(SampleBank(reverse_files).dir());
  return banks[reverse_files];
}

// 600 generated references (titles, authors, keywords, journals from the 1970s to the 1990s,
// abstracts most of them).
const ReadBank& Generated() {
  static const FixtureBank* fixture = [] {
    std::istringstream in(genrefs::GeneratedLines(7, 600));
    std::vector<SourceReference> refs;
    ParseReport report;
    EXPECT_TRUE(ParseReferences(in, "generated", &refs, &report)) << report.error;
    return new FixtureBank(refs);
  }();
  static const ReadBank read = ReadBack(fixture->dir());
  return read;
}

ReferenceSet Expected(const ReadBank& bank, const Predicate& holds) {
  ReferenceSet expected;
  for (std::size_t i = 0; i < bank.refs.size(); ++i) {
    if (holds(bank.refs[i])) expected.insert(static_cast<std::int32_t>(i + 2));
  }
  return expected;
}

QueryResult RunExpression(const ReadBank& bank, const std::string& expression,
                          QueryConditions conditions = {}) {
  ExpressionError error;
  if (!ParseQueryExpression(expression, &conditions.expression.emplace(), &error)) {
    ADD_FAILURE() << DescribeExpressionError(expression, error);
    return {};
  }
  return QueryBank(bank.dir, conditions);
}

ReferenceSet Found(const ReadBank& bank, const std::string& expression,
                   QueryConditions conditions = {}) {
  const QueryResult result = RunExpression(bank, expression, std::move(conditions));
  EXPECT_TRUE(result.ok) << expression << ": " << result.error;
  EXPECT_TRUE(std::is_sorted(result.references.begin(), result.references.end())) << expression;
  EXPECT_EQ(AsSet(result.references).size(), result.references.size()) << expression;
  return AsSet(result.references);
}

struct ExpressionCase {
  const char* expression;
  Predicate expected;
};

TEST(QueryExpressionSearchTest, SampleBankAnswersAsTheFieldsSay) {
  const ExpressionCase cases[] = {
      {"kinase", Any("KINASE")},
      {"kinase[ti] OR phosphatase[ti]", Ti("KINASE") || Ti("PHOSPHATASE")},
      {"kinase[kw] NOT smith j[au]", Kw("KINASE") - Au("SMITH J")},
      {"t-cell[kw] OR abc[ti] AND smith[au]", (Kw("T-CELL") || Ti("ABC")) && Au("SMITH")},
      {"t-cell[kw] OR (abc[ti] AND smith[au])", Kw("T-CELL") || (Ti("ABC") && Au("SMITH"))},
      {"smith[au] NOT jones[au] OR brown[au]", (Au("SMITH") - Au("JONES")) || Au("BROWN")},
      {"smith[au] NOT (jones[au] OR miller[au])", Au("SMITH") - (Au("JONES") || Au("MILLER"))},
      {"smith[au] white[au]", Au("SMITH") && Au("WHITE")},
      {"\"lower case\"[ti]", Ti("LOWER CASE")},
      {"lower case[ti]", Ti("LOWER CASE")},
      {"lower case", Any("LOWER") && Any("CASE")},
      {"1989[dp]", Dp(1989, 1989)},
      {"1990:1988[dp] NOT cell[jo]", Dp(1988, 1990) - Jo("CELL")},
      {"kinase[kw] AND (1988[dp] OR 1993[dp]) NOT jones[au]",
       (Kw("KINASE") && (Dp(1988, 1988) || Dp(1993, 1993))) - Au("JONES")},
      {"g-tc[ab]", Ab("G-TC")},
      {"-bc[ab]", Ab("-BC")},
      {"a-c", Any("A-C")},
      {"t-cell", Any("T-CELL")},
      {"s0[nm] NOT s05[nm]", Nm("S0") - Nm("S05")},
      {"s11 OR s03", Any("S11") || Any("S03")},
      {"gatc[ab] NOT gxtc[ti]", Ab("GATC") - Ti("GXTC")},
      {"\"j. mol. biol.\"[jo] OR nature[jo]", Jo("J. MOL. BIOL.") || Jo("NATURE")},
      {"zzz OR kinase[ti]", Any("ZZZ") || Ti("KINASE")},
      {"kinase[ti] AND zzz", Ti("KINASE") && Any("ZZZ")},
      {"kinas*[ti] OR phosphat*", Ti("KINAS") || Any("PHOSPHAT")},
  };
  for (const bool reverse_files : {true, false}) {
    const ReadBank& bank = Sample(reverse_files);
    for (const ExpressionCase& c : cases) {
      EXPECT_EQ(Found(bank, c.expression), Expected(bank, c.expected))
          << c.expression << (reverse_files ? "" : " (no reverse files)");
    }
  }
}

TEST(QueryExpressionSearchTest, GeneratedBankAnswersAsTheFieldsSay) {
  const ReadBank& bank = Generated();
  const ExpressionCase cases[] = {
      {"operon", Any("OPERON")},
      {"z-dna[ti] OR binds[ti] AND 1980:1989[dp]", (Ti("Z-DNA") || Ti("BINDS")) && Dp(1980, 1989)},
      {"exon[kw] OR profile[kw] NOT 1970:1979[dp]", (Kw("EXON") || Kw("PROFILE")) - Dp(1970, 1979)},
      {"\"information theory\"[kw] (gene[ti] OR protein[ti])",
       Kw("INFORMATION THEORY") && (Ti("GENE") || Ti("PROTEIN"))},
      {"gatc[ab] OR ga-c[ab]", Ab("GATC") || Ab("GA-C")},
      {"tryptophan[ab] biosynthesis NOT gallus",
       (Ab("TRYPTOPHAN") && Any("BIOSYNTHESIS")) - Any("GALLUS")},
      {"biol[jo] AND 1990:1999[dp]", Jo("BIOL") && Dp(1990, 1999)},
      {"(kaiser[au] OR smith[au] OR jones[au]) AND (1975[dp] OR 1985[dp] OR 1995[dp])",
       (Au("KAISER") || Au("SMITH") || Au("JONES")) &&
           (Dp(1975, 1975) || Dp(1985, 1985) || Dp(1995, 1995))},
  };
  // One scan after the other (one thread), and several at once (the scans of the fields and of
  // each abstract term run together, whatever the machine's cores).
  for (const char* threads : {"1", "8"}) {
    const ScopedEnvironment setting("VELMORANDET_THREADS", threads);
    for (const ExpressionCase& c : cases) {
      const ReferenceSet expected = Expected(bank, c.expected);
      EXPECT_FALSE(expected.empty()) << c.expression << ": the case shows nothing on this bank";
      EXPECT_EQ(Found(bank, c.expression), expected) << c.expression << ", threads " << threads;
    }
  }
}

TEST(QueryExpressionSearchTest, LeftToRightIsNotThePrecedenceOfAndOverOr) {
  // The chain is read as written: on this bank the other reading gives another answer.
  const ReadBank& bank = Generated();
  const ReferenceSet found = Found(bank, "exon[kw] OR gene[ti] AND 1990:1999[dp]");
  EXPECT_EQ(found, Expected(bank, (Kw("EXON") || Ti("GENE")) && Dp(1990, 1999)));
  EXPECT_NE(found, Expected(bank, Kw("EXON") || (Ti("GENE") && Dp(1990, 1999))));
}

TEST(QueryExpressionSearchTest, TheOptionsAreAndedWithTheExpression) {
  const ReadBank& bank = Sample(true);
  QueryConditions options;
  options.contexts.push_back(Context(kTitles, "kinase"));
  options.years.push_back({1988, 1989});
  EXPECT_EQ(Found(bank, "smith[au] OR jones[au]", options),
            Expected(bank, (Au("SMITH") || Au("JONES")) && Ti("KINASE") && Dp(1988, 1989)));

  QueryConditions numbers;
  numbers.numbers = {2, 3, 4, 5, 6, 7};
  numbers.abstract = "gatc";
  EXPECT_EQ(Found(bank, "kinase[kw] OR t-cell[kw]", numbers),
            (ReferenceSet{2, 7}));  // 2 and 7 hold GATC in their abstracts among 2..7

  QueryConditions names;
  names.index_names = {"S05", "S06", "S09"};
  names.contexts.push_back(Context(kAuthors, "brown"));
  EXPECT_EQ(Found(bank, "cell[jo] OR 1988[dp]", names), (ReferenceSet{6}));
}

TEST(QueryExpressionSearchTest, TermsBeyondAsciiFindTheTextsTheBuilderMadeAscii) {
  // What the builder writes for "Müller K." and "α-helix of Ångström size".
  const FixtureBank fixture({MakeReference("A1", {"Muller K."}, "An alpha-helix of Angstrom size"),
                             MakeReference("A2", {"Mulder K."}, "A helix")});
  const ReadBank bank{fixture.dir(), {}};
  EXPECT_EQ(Found(bank, "m\xC3\xBCller[au] AND \xCE\xB1-helix[ti] AND \xC3\xA5ngstr\xC3\xB6m"),
            (ReferenceSet{2}));
}

TEST(QueryExpressionSearchTest, ATaggedTermOnAFieldTheBankLacksIsAnError) {
  std::vector<SourceReference> refs = {MakeReference("A1", {"SMITH J."}, "KINASE")};
  BuildOptions options;
  options.omit_fields = {kAbstracts, kKeywords};
  const FixtureBank fixture(refs, options);
  const ReadBank bank{fixture.dir(), {}};
  EXPECT_EQ(RunExpression(bank, "kinase[ab]").error, "the bank holds no abstracts");
  EXPECT_EQ(RunExpression(bank, "kinase OR x[kw]").error, "the bank holds no keywords");
  // Untagged, a term searches the fields there are.
  const QueryResult untagged = RunExpression(bank, "kinase");
  ASSERT_TRUE(untagged.ok) << untagged.error;
  EXPECT_EQ(untagged.references, (std::vector<std::int32_t>{2}));
}

}  // namespace
}  // namespace velmorandet::testing
