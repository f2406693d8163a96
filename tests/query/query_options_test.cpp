#include "query/query_options.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

// Parses args (the program's name is added in front).
bool Parse(std::vector<std::string> args, QueryCommand* command, std::string* error) {
  std::vector<const char*> argv{"velmorandet-query"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseQueryCommand(static_cast<int>(argv.size()), argv.data(), command, error);
}

struct BadCase {
  std::vector<std::string> args;
  const char* message;  // a part of the error
};

TEST(QueryOptionsTest, RefusesBadCommandLinesWithAMessage) {
  const BadCase cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x", "1"}, "unknown option -x"},
      {{"--title"}, "--title needs a value"},
      {{"--title", ""}, "not empty"},
      {{"--abstract="}, "not empty"},
      {{"--number", "x"}, "--number needs a reference number"},
      {{"--number", "12x"}, "--number needs a reference number"},
      {{"--number", "99999999999"}, "--number needs a reference number"},
      {{"--limit", "0"}, "--limit needs a number of at least 1"},
      {{"--limit", "-3"}, "--limit needs a number of at least 1"},
      {{"--format", "xml"}, "unknown format \"xml\""},
      {{"--mismatches"}, "--mismatches needs --abstract"},
      {{"--abstract", "GATC", "--abstract", "GTTC"}, "only once"},
      {{"--in", "a.nom", "--in", "b.nom"}, "only once"},
      {{"--sort", "date"}, "--sort needs number, year, author, title, journal or index, not \"date\""},
      {{"--sort"}, "--sort needs a value"},
      {{"--year", "90"}, "--year needs a year or a range of years (1990, 1990:1995), not \"90\""},
      {{"--year", "1990-1995"}, "--year needs a year or a range"},
      {{"--reverse=yes"}, "--reverse takes no value"},
      {{"--count=yes"}, "--count takes no value"},
      {{"--help", "--title", "X"}, "--help must be given alone"},
      {{"--title", "X", "--version"}, "--version must be given alone"},
      {{"-o"}, "-o needs a value"},
      {{"--bank", ""}, "--bank needs a directory"},
  };
  for (const BadCase& c : cases) {
    QueryCommand command;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &command, &error)) << c.args.front();
    EXPECT_NE(error.find(c.message), std::string::npos) << c.args.front() << ": " << error;
  }
}

TEST(QueryOptionsTest, TakesEveryConditionInOrderWithValuesInlineOrNext) {
  QueryCommand command;
  std::string error;
  ASSERT_TRUE(Parse({"--title=kin", "--title-pattern", "K-N", "--author", "SMITH", "--journal",
                     "(1989)", "--keyword=DNA", "--index", "S02", "--index=S03", "--number", "7",
                     "--number=-1", "--abstract", "gatc", "--mismatches", "--in", "x.nom",
                     "--format=json", "-o", "out.json", "--limit", "5", "--count", "--bank", "B"},
                    &command, &error))
      << error;
  const QueryConditions& c = command.conditions;
  ASSERT_EQ(c.contexts.size(), 5u);
  EXPECT_EQ(c.contexts[0].kind, kTitles);
  EXPECT_EQ(c.contexts[0].context, "kin");
  EXPECT_FALSE(c.contexts[0].wildcard);
  EXPECT_EQ(c.contexts[1].kind, kTitles);
  EXPECT_TRUE(c.contexts[1].wildcard);
  EXPECT_EQ(c.contexts[2].kind, kAuthors);
  EXPECT_EQ(c.contexts[3].kind, kJournalReferences);
  EXPECT_EQ(c.contexts[4].kind, kKeywords);
  EXPECT_EQ(c.contexts[4].context, "DNA");
  EXPECT_EQ(c.index_names, (std::vector<std::string>{"S02", "S03"}));
  EXPECT_EQ(c.numbers, (std::vector<std::int32_t>{7, -1}));
  EXPECT_EQ(c.abstract, "gatc");
  EXPECT_TRUE(c.mismatches);
  EXPECT_EQ(c.in_file, "x.nom");
  EXPECT_EQ(c.limit, 5);
  EXPECT_EQ(command.format, OutputFormat::kJson);
  EXPECT_EQ(command.output_file, "out.json");
  EXPECT_TRUE(command.count_only);
  EXPECT_EQ(command.bank_dir, "B");
  EXPECT_EQ(command.action, QueryCommand::Action::kQuery);
}

TEST(QueryOptionsTest, TheArgumentsThatAreNotOptionsMakeTheExpression) {
  QueryCommand command;
  std::string error;
  ASSERT_TRUE(Parse({"kinase[ti]", "--title", "x", "AND", "smith j[au]", "-", "--", "--year",
                     "-bc[ab]"},
                    &command, &error))
      << error;
  EXPECT_EQ(command.expression_text, "kinase[ti] AND smith j[au] - --year -bc[ab]");
  EXPECT_TRUE(command.conditions.years.empty()) << "after --, --year is a word";
  ASSERT_EQ(command.conditions.contexts.size(), 1u);

  ASSERT_TRUE(Parse({"--title", "x"}, &command, &error));
  EXPECT_FALSE(command.expression_text) << "no expression at all";
  ASSERT_TRUE(Parse({""}, &command, &error));
  EXPECT_EQ(command.expression_text, "") << "an empty one, which the parser refuses";
}

TEST(QueryOptionsTest, SortReverseAndYears) {
  QueryCommand command;
  std::string error;
  ASSERT_TRUE(Parse({"--sort", "author", "--reverse", "--year", "1990", "--year=1999:1995"},
                    &command, &error))
      << error;
  EXPECT_EQ(command.order.key, SortKey::kAuthor);
  EXPECT_TRUE(command.order.reverse);
  EXPECT_TRUE(command.order.Sorts());
  EXPECT_EQ(command.conditions.years, (std::vector<YearRange>{{1990, 1990}, {1995, 1999}}));
  const std::pair<const char*, SortKey> keys[] = {
      {"number", SortKey::kNumber}, {"year", SortKey::kYear},       {"author", SortKey::kAuthor},
      {"title", SortKey::kTitle},   {"journal", SortKey::kJournal}, {"index", SortKey::kIndex}};
  for (const auto& [name, key] : keys) {
    ASSERT_TRUE(Parse({"--sort", name}, &command, &error)) << name;
    EXPECT_EQ(command.order.key, key) << name;
    EXPECT_EQ(command.order.Sorts(), key != SortKey::kNumber) << name;
  }
}

TEST(QueryOptionsTest, NoArgumentsIsTheWholeBankAsNumbers) {
  QueryCommand command;
  std::string error;
  ASSERT_TRUE(Parse({}, &command, &error));
  EXPECT_TRUE(command.conditions.Empty());
  EXPECT_EQ(command.format, OutputFormat::kNumbers);
  EXPECT_FALSE(command.output_file);
}

TEST(QueryOptionsTest, HelpAndVersionAlone) {
  QueryCommand command;
  std::string error;
  ASSERT_TRUE(Parse({"--help"}, &command, &error));
  EXPECT_EQ(command.action, QueryCommand::Action::kHelp);
  ASSERT_TRUE(Parse({"-h"}, &command, &error));
  EXPECT_EQ(command.action, QueryCommand::Action::kHelp);
  ASSERT_TRUE(Parse({"--version"}, &command, &error));
  EXPECT_EQ(command.action, QueryCommand::Action::kVersion);
}

TEST(QueryOptionsTest, EveryFormatByItsName) {
  for (const OutputFormat format :
       {OutputFormat::kNumbers, OutputFormat::kNom, OutputFormat::kLines, OutputFormat::kPaper,
        OutputFormat::kBibtex, OutputFormat::kRis, OutputFormat::kMedline, OutputFormat::kJson,
        OutputFormat::kCsv, OutputFormat::kTsv}) {
    QueryCommand command;
    std::string error;
    ASSERT_TRUE(Parse({"--format", FormatName(format)}, &command, &error)) << FormatName(format);
    EXPECT_EQ(command.format, format);
  }
}

TEST(QueryOptionsTest, HelpNamesEveryOptionAndEveryFormat) {
  const std::string usage = QueryUsage();
  for (const char* option :
       {"--bank", "--title ", "--title-pattern", "--author", "--journal", "--keyword", "--index",
        "--number", "--abstract", "--mismatches", "--in", "--format", "-o FILE", "--output",
        "--limit", "--count", "--help", "--version", "--sort", "--reverse", "--year", "[ti]",
        "[au]", "[jo]", "[kw]", "[ab]", "[nm]", "[dp]", " AND ", " OR ", " NOT "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  for (const char* format :
       {"numbers", "nom", "lines", "paper", "bibtex", "ris", "medline", "json", "csv", "tsv"}) {
    EXPECT_NE(usage.find(format), std::string::npos) << format;
  }
}

}  // namespace
}  // namespace velmorandet
