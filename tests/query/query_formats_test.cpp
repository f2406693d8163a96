// velmorandet-query's print layouts and reference formats: the lines and paper output byte for
// byte as the browser's print file writes the same references, BibTeX, RIS and MEDLINE as
// velmorandet-export writes them, and re-imported by velmorandet-mkbank into a bank that holds
// the same references.
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "io/print_file.h"
#include "search/number_file_format.h"
#include "select/sample_bank.h"
#include "support/raw_bank.h"
#include "support/test_session.h"
#include "support/work_dir.h"
#include "tools/program_runner.h"

namespace velmorandet::testing {
namespace {

const std::string& Dir() { return SampleBank(true).dir(); }

ProgramRun QueryOn(const std::string& bank, std::vector<std::string> args,
                   const std::string& work) {
  args.insert(args.begin(), {"--bank", bank});
  return RunProgram(BuiltProgram("velmorandet-query"), args, work);
}

// The reference numbers of the numbers output.
std::vector<std::int32_t> NumbersOf(const std::string& numbers_output) {
  std::vector<std::int32_t> numbers;
  std::istringstream lines(numbers_output);
  for (std::string line; std::getline(lines, line);) numbers.push_back(std::stoi(line));
  return numbers;
}

// The browser's print file after PrintReference of each reference in style.
std::string BrowserPrintFile(const std::vector<std::int32_t>& references, OutputStyle style,
                             const std::string& bank_dir = Dir()) {
  TestSession browser(bank_dir);
  ScopedWorkDir work;
  browser.terminal().AddIdle(1);
  browser.terminal().AddText("PRINT.TXT");
  browser.terminal().AddKey(kKeyEnter);
  browser.terminal().AddIdle(1);
  TogglePrintFile(browser.session);
  EXPECT_TRUE(browser.session.print.open());
  browser.session.print.style = style;
  for (const std::int32_t r : references) EXPECT_EQ(PrintReference(browser.session, r), 1);
  ClosePrintFile(browser.session);
  return ReadWholeFile(work.path() + "PRINT.TXT");
}

TEST(QueryFormatsTest, CsvAndTsvRowsWithAHeader) {
  const FixtureBank bank({
      MakeReference("Q1", {"Smith J.", "O'Neill B."}, "Say \"hi\", world", "Cell 5:1-9(1990)",
                    {"DNA repair", "kinase"}),
      MakeReference("Q2", {"Jones A."}, "Tab\there"),
  });
  TempDir work;
  const ProgramRun csv = QueryOn(bank.dir(), {"--format", "csv"}, work.path());
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "number,index,authors,title,journal,year,keywords\r\n"
            "2,Q1,Smith J.; O'Neill B.,\"Say \"\"hi\"\", world\",Cell 5:1-9(1990),1990,DNA repair; kinase\r\n"
            "3,Q2,Jones A.,Tab here,,,\r\n");
  const ProgramRun tsv = QueryOn(bank.dir(), {"--format", "tsv", "--sort", "number", "--reverse"},
                                 work.path());
  EXPECT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(tsv.out,
            "number\tindex\tauthors\ttitle\tjournal\tyear\tkeywords\n"
            "3\tQ2\tJones A.\tTab here\t\t\t\n"
            "2\tQ1\tSmith J.; O'Neill B.\tSay \"hi\", world\tCell 5:1-9(1990)\t1990\tDNA repair; kinase\n");
}

TEST(QueryFormatsTest, LinesAndPaperAreThePrintFilesLayouts) {
  TempDir work;
  const std::vector<std::vector<std::string>> queries = {
      {}, {"--author", "SMITH"}, {"--abstract", "GATC", "--mismatches"}};
  for (const std::vector<std::string>& query : queries) {
    const std::vector<std::int32_t> found = NumbersOf(QueryOn(Dir(), query, work.path()).out);
    ASSERT_FALSE(found.empty());
    std::vector<std::string> lines = query, paper = query;
    lines.insert(lines.end(), {"--format", "lines"});
    paper.insert(paper.end(), {"--format", "paper"});
    const ProgramRun lines_run = QueryOn(Dir(), lines, work.path());
    EXPECT_EQ(lines_run.status, 0) << lines_run.err;
    EXPECT_EQ(lines_run.out, BrowserPrintFile(found, OutputStyle::kVizAzerIefLike));
    const ProgramRun paper_run = QueryOn(Dir(), paper, work.path());
    EXPECT_EQ(paper_run.status, 0) << paper_run.err;
    EXPECT_EQ(paper_run.out, BrowserPrintFile(found, OutputStyle::kPaperReferencesList));
  }
}

// The control bytes of a text output that are its own (its separators and line ends); a text of
// the bank brings none.
std::string ForeignControlBytes(const std::string& output, std::string_view own) {
  std::string foreign;
  for (const char c : output) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 || byte == 127) && own.find(c) == std::string_view::npos) foreign += c;
  }
  return foreign;
}

// A bank whose texts hold what would act on a terminal (ESC sequences, BEL) or break lines.
TEST(QueryFormatsTest, NoControlByteOfTheBankReachesATextOutput) {
  RawBank raw;
  RawReference ref;
  ref.index =
      "CTL\x1b"
      "1";
  ref.title = "Title \x1b[31mred\x07 bell\ttab\r\nline";
  ref.authors = {"Smith\x1b J.", "Kay\x01 B."};
  ref.journal = "J. Mol.\x0c Biol. 1:2(1990)";
  ref.keywords = {"key\x1b]0;x\x07word"};
  ref.abstract =
      "AB\x07"
      "CD and more";
  ref.cc = "note\x1b";
  WriteRawBank(raw, {ref});
  TempDir work;
  struct Case {
    std::vector<std::string> args;
    std::string_view own;  // the format's own separators and line ends
  };
  const Case cases[] = {
      {{"--abstract", "ABXCD", "--mismatches"}, "\t\n"},
      {{"--format", "nom"}, "\r\n"},
      {{"--format", "lines"}, "\r\n"},
      {{"--format", "paper"}, "\r\n"},
      {{"--format", "json", "--abstract", "ABXCD", "--mismatches"}, "\n"},
      {{"--format", "csv"}, "\r\n"},
      {{"--format", "tsv"}, "\t\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const ProgramRun run = QueryOn(raw.dir(), c.args, work.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ForeignControlBytes(run.out, c.own), "") << run.out;
  }
  EXPECT_EQ(QueryOn(raw.dir(), {"--abstract", "ABXCD", "--mismatches"}, work.path()).out,
            "2\t-\t1\tAB?CD\t** **\n");
  const std::string lines = QueryOn(raw.dir(), {"--format", "lines"}, work.path()).out;
  EXPECT_EQ(lines,
            "ID   CTL?1             (Velmorandet bank N 2)\r\n"
            "RA   Smith? J., Kay? B.;\r\n"
            "RT   Title ?[31mred? bell tab  line\r\n"
            "RL   J. Mol.  Biol. 1:2(1990)\r\n"
            "KW   key?]0;x?word\r\n"
            "AB AB?CD and more\r\n"
            "//\r\n");
  EXPECT_EQ(BrowserPrintFile({2}, OutputStyle::kVizAzerIefLike, raw.dir()), lines);
  EXPECT_EQ(ForeignControlBytes(BrowserPrintFile({2}, OutputStyle::kPaperReferencesList, raw.dir()),
                                "\r\n"),
            "");
  const ProgramRun exported =
      RunProgram(BuiltProgram("velmorandet-export"), {raw.dir(), "--to", "lines"}, work.path());
  std::string with_cc = lines;  // the export's lines keep the cc field too
  with_cc.insert(with_cc.size() - 4, "CC   note?\r\n");
  EXPECT_EQ(exported.out, with_cc);
  const std::string json = QueryOn(raw.dir(), {"--format", "json"}, work.path()).out;
  EXPECT_NE(json.find("\"index\":\"CTL\\u001b1\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"title\":\"Title \\u001b[31mred\\u0007 bell\\ttab\\u000d\\nline\""),
            std::string::npos);
}

TEST(QueryFormatsTest, ReferenceFormatsAreWhatTheExporterWrites) {
  TempDir work;
  const std::string nom =
      QueryOn(Dir(), {"--keyword", "KINASE", "--format", "nom"}, work.path()).out;
  WriteFileBytes(work.path() + "kinase.nom", nom);
  for (const char* format : {"bibtex", "ris", "medline"}) {
    const ProgramRun query =
        QueryOn(Dir(), {"--keyword", "KINASE", "--format", format}, work.path());
    EXPECT_EQ(query.status, 0) << query.err;
    const ProgramRun exported =
        RunProgram(BuiltProgram("velmorandet-export"),
                   {Dir(), "--numbers", "kinase.nom", "--to", format}, work.path());
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(query.out, exported.out) << format;
    EXPECT_FALSE(query.out.empty());
  }
}

TEST(QueryFormatsTest, BibtexAndRisReimportedHoldTheSameReferences) {
  TempDir work;
  const std::vector<std::string> condition = {"--title-pattern", "A"};
  const std::string expected_json =
      QueryOn(Dir(), {"--title-pattern", "A", "--format", "json"}, work.path()).out;
  const ProgramRun numbers = QueryOn(Dir(), condition, work.path());
  ASSERT_EQ(numbers.status, 0);
  const std::size_t count = NumbersOf(numbers.out).size();
  ASSERT_GE(count, 5u);
  for (const char* format : {"bibtex", "ris"}) {
    const std::string file =
        std::string("found.") + (format == std::string("bibtex") ? "bib" : "ris");
    std::vector<std::string> args = condition;
    args.insert(args.end(), {"--format", format, "-o", file});
    ASSERT_EQ(QueryOn(Dir(), args, work.path()).status, 0);
    const std::string rebuilt = work.path() + format + "-bank/";
    const ProgramRun build = RunProgram(BuiltProgram("velmorandet-mkbank"),
                                        {file, "-o", rebuilt, "--quiet"}, work.path());
    ASSERT_EQ(build.status, 0) << format << ": " << build.err;
    // The same references in the same order: the same index names, titles, authors and
    // keywords (the journal references are split into their parts and joined again).
    const ProgramRun again = QueryOn(rebuilt, {"--format", "json"}, work.path());
    ASSERT_EQ(again.status, 0) << again.err;
    std::istringstream before(expected_json), after(again.out);
    std::size_t compared = 0;
    for (std::string a, b; std::getline(before, a) && std::getline(after, b); ++compared) {
      const auto cut = [](const std::string& line, const char* from, const char* to) {
        const std::size_t start = line.find(from), end = line.find(to);
        return start == std::string::npos || end == std::string::npos
                   ? line
                   : line.substr(start, end - start);
      };
      EXPECT_EQ(cut(b, "\"index\"", "\"journal\""), cut(a, "\"index\"", "\"journal\"")) << format;
      EXPECT_EQ(cut(b, "\"keywords\"", "\"abstract\""), cut(a, "\"keywords\"", "\"abstract\""))
          << format;
    }
    EXPECT_EQ(compared, count) << format;
  }
}

}  // namespace
}  // namespace velmorandet::testing
