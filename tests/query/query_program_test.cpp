// The velmorandet-query program itself: its output in each format, its exit statuses and
// messages, and what it does with damaged banks and bad command lines.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "io/number_file.h"
#include "query/query_output.h"
#include "search/number_file_format.h"
#include "select/sample_bank.h"
#include "support/buffer_contents.h"
#include "support/test_session.h"
#include "support/work_dir.h"
#include "tools/program_runner.h"

namespace velmorandet::testing {
namespace {

namespace fs = std::filesystem;

const std::string& Dir() { return SampleBank(true).dir(); }

// velmorandet-query on the sample bank (with reverse files) in a working directory of its own.
class QueryProgramTest : public ::testing::Test {
 protected:
  ProgramRun Query(std::vector<std::string> args, const std::string& stdout_path = "") {
    args.insert(args.begin(), {"--bank", Dir()});
    return RunProgram(BuiltProgram("velmorandet-query"), args, work_.path(), "", stdout_path);
  }
  ProgramRun QueryWithoutBank(const std::vector<std::string>& args) {
    return RunProgram(BuiltProgram("velmorandet-query"), args, work_.path());
  }
  const std::string& work() const { return work_.path(); }

 private:
  TempDir work_;
};

TEST_F(QueryProgramTest, NumbersAreTheReferenceATabAndTheIndexName) {
  const ProgramRun run = Query({"--author", "smith j."});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2\tS02\n5\tS05\n7\tS07\n11\tS11\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(QueryProgramTest, AnAbstractWithMismatchesAddsThePlaceAndTheAlignment) {
  const ProgramRun run =
      Query({"--abstract", "gatc", "--mismatches", "--number", "3", "--number", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  // "THE GATC MOTIF ..." and "A SITE GTTC WAS FOUND ...".
  EXPECT_EQ(run.out, "2\tS02\t5\tGATC\t****\n3\tS03\t8\tGTTC\t* **\n");
  const ProgramRun exact = Query({"--abstract", "gatc", "--number", "2"});
  EXPECT_EQ(exact.out, "2\tS02\n") << "without mismatches no alignment";
}

TEST_F(QueryProgramTest, CountAndLimit) {
  EXPECT_EQ(Query({"--count"}).out, "10\n");
  EXPECT_EQ(Query({"--author", "SMITH", "--count"}).out, "4\n");
  EXPECT_EQ(Query({"--author", "SMITH", "--limit", "2"}).out, "2\tS02\n5\tS05\n");
  EXPECT_EQ(Query({"--author", "SMITH", "--limit", "2", "--count"}).out, "2\n");
  const ProgramRun none = Query({"--author", "NOBODY", "--count"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "0\n");
}

TEST_F(QueryProgramTest, ExitStatusZeroWhenFoundOneWhenNoneTwoOnErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // a part of standard error ("" for none)
  };
  const Case cases[] = {
      {{"--title", "KINASE"}, 0, ""},
      {{"--title", "NO SUCH TITLE"}, 1, ""},
      {{"--number", "1"}, 1, ""},
      {{"--index", "NOSUCH"}, 1, ""},
      {{"--format", "json", "--keyword", "nothing"}, 1, ""},
      {{"--bogus"}, 2, "velmorandet-query: unknown option --bogus\nusage: velmorandet-query "},
      {{"--limit", "none"}, 2, "--limit needs a number"},
      {{"--format", "xml"}, 2, "unknown format"},
      {{"--mismatches"}, 2, "--mismatches needs --abstract"},
      {{"--in", "missing.nom"}, 2, "missing.nom: No such file or directory"},
      {{"-o", "no/such/dir/out.txt"}, 2, "no/such/dir/out.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Query(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.front() << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args.front() << ": " << run.err;
    if (c.status == 2) {
      EXPECT_EQ(run.out, "") << c.args.front();
      EXPECT_NE(run.err, "");
    }
  }
}

TEST_F(QueryProgramTest, AnExpressionWithOptionsSortedAndLimited) {
  // SMITH J. in 2, 5, 7, 11; KINASE keywords in 2, 3, 5, 7, 10; years 1988, 1988, 1989, 1994.
  const ProgramRun run = Query({"smith j[au]", "AND", "(kinase[kw]", "OR", "1994[dp])", "--sort",
                                "year", "--reverse", "--limit", "3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "11\tS11\n7\tS07\n2\tS02\n");
  EXPECT_EQ(Query({"--title", "kinase", "smith[au] NOT jones[au]", "--count"}).out, "1\n")
      << "of 2, 3, 7 only 7 has no JONES";
  EXPECT_EQ(Query({"--year", "1989:1990", "--count"}).out, "4\n");
}

TEST_F(QueryProgramTest, ABadExpressionIsExitTwoWithItsPlaceAndNoUsage) {
  const ProgramRun run = Query({"kinase[ti]", "OR)", "smith"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "velmorandet-query: 1:14: ')' without '('\n  kinase[ti] OR) smith\n               ^\n");
  const ProgramRun tag = Query({"kinase[xx]"});
  EXPECT_EQ(tag.status, 2);
  EXPECT_NE(tag.err.find("1:7: unknown field tag [xx]"), std::string::npos) << tag.err;
  const ProgramRun empty = Query({""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("1:1: the expression is empty"), std::string::npos) << empty.err;
}

TEST_F(QueryProgramTest, NoBankIsAnErrorNamingThePlacesSearched) {
  const ProgramRun run =
      RunProgram(BuiltProgram("velmorandet-query"), {"--bank", work(), "--count"}, work());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no bank found: no JOUDIC.BAN in " + work()), std::string::npos)
      << run.err;
}

TEST_F(QueryProgramTest, WithoutBankOptionTheBrowsersSearchFindsTheBank) {
  // VELMORANDET_BANK names the only place searched.
  const ProgramRun run = RunProgram(
      "env", {"VELMORANDET_BANK=" + Dir(), BuiltProgram("velmorandet-query"), "--count"}, work());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "10\n");
  // ./VIZAZERI/ under the current directory.
  fs::create_directory(work() + "VIZAZERI");
  for (const auto& entry : fs::directory_iterator(Dir())) {
    fs::copy_file(entry.path(), work() + "VIZAZERI/" + entry.path().filename().string());
  }
  const ProgramRun here = RunProgram("env",
                                     {"-u", "VELMORANDET_BANK", "HOME=/nonexistent",
                                      BuiltProgram("velmorandet-query"), "--number", "4"},
                                     work());
  EXPECT_EQ(here.status, 0) << here.err;
  EXPECT_EQ(here.out, "4\tS04\n");
}

TEST_F(QueryProgramTest, HelpAndVersion) {
  const ProgramRun help = QueryWithoutBank({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, QueryUsage());
  EXPECT_NE(help.out.find("Examples:"), std::string::npos);
  const ProgramRun version = QueryWithoutBank({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("velmorandet-query ") + VELMORANDET_VERSION + "\n");
}

TEST_F(QueryProgramTest, OutputToAFileLeavesStandardOutputEmpty) {
  const ProgramRun run = Query({"--keyword", "T-CELL", "-o", "found.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadWholeFile(work() + "found.txt"), "2\tS02\n6\tS06\n8\tS08\n");
  const ProgramRun none = Query({"--keyword", "NOTHING", "--output=found.txt"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(ReadWholeFile(work() + "found.txt"), "") << "the file holds what was found: nothing";
}

TEST_F(QueryProgramTest, AWriteErrorIsAnError) {
  const ProgramRun run = Query({"--format", "json"}, "/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "velmorandet-query: standard output: No space left on device\n");
  // A file that cannot grow (files of at most 512 bytes) is never made.
  const ProgramRun full = RunProgram(
      "sh",
      {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", BuiltProgram("velmorandet-query"),
       "--bank", Dir(), "--format", "json", "-o", "all.json"},
      work());
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "velmorandet-query: all.json: File too large\n");
  EXPECT_EQ(full.out, "");
  EXPECT_FALSE(fs::exists(work() + "all.json"));
}

// Script of a number-file dialogue of I/O_BLOCK: the file's name, then Y to the index question.
void ScriptFileDialogue(VirtualTerminal& terminal, std::string_view name) {
  terminal.AddIdle(1);
  terminal.AddText(name);
  terminal.AddKey(kKeyEnter);
  terminal.AddIdle(1);
  terminal.AddText("y");
  terminal.AddIdle(1);
}

TEST_F(QueryProgramTest, NomIsWhatTheBrowsersIoBlockWritesAndReadsBack) {
  const ProgramRun run = Query({"--title", "AN", "--format", "nom"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::int32_t> found;
  std::vector<std::string> names;
  std::istringstream numbers(Query({"--title", "AN"}).out);
  for (std::string name; numbers >> found.emplace_back() >> name;) names.push_back(name);
  found.pop_back();
  ASSERT_GE(found.size(), 3u);
  // The browser writes the same references, answering Y to the index question.
  TestSession browser(Dir());
  for (const std::int32_t r : found) browser.session.buffer.Append(r);
  ScopedWorkDir browser_dir;
  ScriptFileDialogue(browser.terminal(), "BROWSER.NOM");
  WriteNumberFile(browser.session);
  EXPECT_EQ(run.out, ReadWholeFile(browser_dir.path() + "BROWSER.NOM"));

  // Read back by the engine's reader ...
  WriteFileBytes("QUERY.NOM", run.out);
  std::FILE* file = std::fopen("QUERY.NOM", "rb");
  ASSERT_NE(file, nullptr);
  const NumberFileContents contents = ReadNumberFileContents(file);
  std::fclose(file);
  EXPECT_EQ(contents.status, NumberFileStatus::kRead);
  EXPECT_EQ(contents.numbers, found);
  EXPECT_TRUE(contents.index_part);
  EXPECT_EQ(contents.names, names);
  // ... and by the browser's READ TO BUFFER, by the index names.
  browser.session.buffer.Clear();
  ScriptFileDialogue(browser.terminal(), "QUERY.NOM");
  ReadNumberFile(browser.session);
  EXPECT_EQ(BufferEntries(browser.session.buffer), found);
}

TEST_F(QueryProgramTest, NomOutputReadBackAsInput) {
  ASSERT_EQ(Query({"--author", "SMITH", "--format", "nom", "-o", "smith.nom"}).status, 0);
  const ProgramRun run = Query({"--in", "smith.nom", "--keyword", "KINASE"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2\tS02\n5\tS05\n7\tS07\n");
}

TEST_F(QueryProgramTest, JsonHoldsEveryFieldOfAReference) {
  const ProgramRun run = Query({"--number", "8", "--number", "9", "--format", "json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.out,
      "{\"number\":8,\"index\":\"S08\",\"authors\":[\"JONES A.\",\"BROWN C.\"],"
      "\"title\":\"NO ABSTRACT HERE\",\"journal\":\"Cell 14:3-4(1992)\","
      "\"keywords\":[\"T-CELL\",\"TRANSPORT\"],\"abstract\":null,\"cc\":null}\n"
      "{\"number\":9,\"index\":\"S09\",\"authors\":[\"BROWN C.\"],"
      "\"title\":\"lower case abstract only\",\"journal\":\"Nature 302:9-10(1990)\","
      "\"keywords\":[],\"abstract\":\"gatc in lower case only and g-tc too.\",\"cc\":null}\n");
  const ProgramRun match =
      Query({"--number", "3", "--abstract", "GATC", "--mismatches", "--format", "json"});
  EXPECT_NE(match.out.find(",\"abstract_match\":{\"position\":8,\"text\":\"GTTC\","
                           "\"marks\":\"* **\"}}\n"),
            std::string::npos)
      << match.out;
}

TEST(JsonStringTest, EscapesQuotesBackslashesAndControlsAndShowsHighBytesAsTheScreenDoes) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"a \"quoted\" \\ back", "\"a \\\"quoted\\\" \\\\ back\""},
      {"tab\there\nnew", "\"tab\\there\\nnew\""},
      {std::string("nul\0x\x01\x1f\x7f", 8), "\"nul\\u0000x\\u0001\\u001f\\u007f\""},
      {"\x81\xe1\xfe",
       "\"\xc3\xbc\xc3\x9f\xe2\x96\xa0\""},  // CP437: u with diaeresis, sharp s, square
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST_F(QueryProgramTest, TooManyReferencesForANumberFileIsAnError) {
  const FixtureBank big(NumberedReferences(32768));
  const ProgramRun run =
      RunProgram(BuiltProgram("velmorandet-query"),
                 {"--bank", big.dir(), "--format", "nom", "-o", "all.nom"}, work());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("at most 32767 references, not 32768"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(work() + "all.nom")) << "nothing written";
  const ProgramRun limited =
      RunProgram(BuiltProgram("velmorandet-query"),
                 {"--bank", big.dir(), "--format", "nom", "--limit", "32767", "--count"}, work());
  EXPECT_EQ(limited.out, "32767\n");
}

// ---- Damaged banks ----

// A copy of the sample bank in which one file is changed.
class DamagedBank {
 public:
  DamagedBank(const std::string& file, const std::function<std::string(std::string)>& damage) {
    for (const auto& entry : fs::directory_iterator(Dir())) {
      const std::string name = entry.path().filename().string();
      std::string bytes = ReadWholeFile(entry.path().string());
      if (name == file) bytes = damage(bytes);
      WriteFileBytes(dir_.path() + name, bytes);
    }
  }
  const std::string& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
};

TEST(QueryDamagedBankTest, EveryQueryEndsWithAStatusAndNothingOnStandardOutputOnErrors) {
  const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
      {"empty", [](std::string) { return std::string(); }},
      {"half", [](std::string b) { return b.substr(0, b.size() / 2); }},
      {"bytes flipped",
       [](std::string b) {
         for (std::size_t i = 4; i < b.size(); i += 3) b[i] = static_cast<char>(~b[i]);
         return b;
       }},
      {"huge numbers",
       [](std::string b) {
         for (std::size_t i = 0; i + 4 <= b.size(); i += 4) b.replace(i, 4, "\xff\xff\xff\x7f");
         return b;
       }},
  };
  const std::vector<std::vector<std::string>> queries = {
      {"--count"},
      {"--title", "A", "--author", "SMITH", "--format", "json"},
      {"--keyword", "KINASE", "--journal", "Cell", "--title-pattern", "K-N", "--index", "S05"},
      {"--abstract", "GATC", "--mismatches", "--format", "nom"},
  };
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Dir())) files.push_back(entry.path().filename());
  TempDir work;
  for (const std::string& file : files) {
    for (const auto& [how, damage] : damages) {
      const DamagedBank bank(file, damage);
      for (std::vector<std::string> args : queries) {
        args.insert(args.begin(), {"--bank", bank.dir()});
        const ProgramRun run = RunProgram(BuiltProgram("velmorandet-query"), args, work.path());
        const std::string what = file + " " + how + " " + args[2];
        ASSERT_GE(run.status, 0) << what << ": did not exit normally";
        EXPECT_LE(run.status, 2) << what;
        if (run.status == 2) {
          EXPECT_EQ(run.out, "") << what;
          EXPECT_NE(run.err, "") << what;
        }
      }
    }
  }
}

TEST(QueryDamagedBankTest, ABankWithoutReferenceTablesIsAnError) {
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(Dir())) {
    const std::string name = entry.path().filename();
    if (name != "so_rl0.ban" && name != "ind0.ban") fs::copy_file(entry.path(), dir.path() + name);
  }
  const ProgramRun run =
      RunProgram(BuiltProgram("velmorandet-query"), {"--bank", dir.path(), "--count"}, dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("has no reference table"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velmorandet::testing
