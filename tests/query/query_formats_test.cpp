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
#include "support/work_dir.h"
#include "tools/program_runner.h"

namespace velmorandet::testing {
namespace {

const std::string& Dir() { return SampleBank(true).dir(); }

ProgramRun QueryOn(const std::string& bank, std::vector<std::string> args, const std::string& work) {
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
std::string BrowserPrintFile(const std::vector<std::int32_t>& references, OutputStyle style) {
  TestSession browser(Dir());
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

TEST(QueryFormatsTest, ReferenceFormatsAreWhatTheExporterWrites) {
  TempDir work;
  const std::string nom = QueryOn(Dir(), {"--keyword", "KINASE", "--format", "nom"}, work.path()).out;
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
  const std::string expected_json = QueryOn(Dir(), {"--title-pattern", "A", "--format", "json"},
                                            work.path()).out;
  const ProgramRun numbers = QueryOn(Dir(), condition, work.path());
  ASSERT_EQ(numbers.status, 0);
  const std::size_t count = NumbersOf(numbers.out).size();
  ASSERT_GE(count, 5u);
  for (const char* format : {"bibtex", "ris"}) {
    const std::string file = std::string("found.") + (format == std::string("bibtex") ? "bib" : "ris");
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
