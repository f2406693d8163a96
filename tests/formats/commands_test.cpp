// velmorandet-mkbank on the reference formats and velmorandet-export: command lines, reports,
// exit statuses, and what the programs leave behind.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "gtest/gtest.h"
#include "support/directory_names.h"
#include "support/fixture_bank.h"
#include "tools/program_runner.h"

namespace velmorandet {
namespace {

using testing::BuiltProgram;
using testing::DirectoryNameSet;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDir;
using namespace std::string_literals;

constexpr const char* kBibtex =
    "@article{Kay1991, author={Kay, Barbara and van Dijk, Jan}, title={ABC transporters},\n"
    "  journal={Cell}, volume=7, pages={1--9}, year=1991, doi={10.1/kay}}\n"
    "@article{Kay1991b, author={Kay, B.}, title={A second paper}, year=1992}\n";
constexpr const char* kMedline =
    "PMID- 1234567\nTI  - Same DOI as the first.\nFAU - Kay, Barbara\nAU  - Kay B\n"
    "LID - 10.1/KAY [doi]\nAB  - An abstract only this record has.\nPT  - Journal Article\n\n"
    "PMID- 7654321\nTI  - Third paper.\nFAU - Lee, Chan\nAU  - Lee C\nDP  - 2000\nTA  - Gene\n"
    "PT  - Journal Article\n";
constexpr const char* kLines = "ID   OWN1\nRA   Mine A.;\nRT   My own\n//\n";

class FormatCommandsTest : public ::testing::Test {
 protected:
  ProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
    return RunProgram(BuiltProgram(program), args, dir_.path());
  }
  void WriteInput(const std::string& name, const std::string& text) const {
    std::ofstream(dir_.path() + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    return testing::ReadWholeFile(dir_.path() + name);
  }
  std::set<std::string> Entries() const { return DirectoryNameSet(dir_.path()); }

  TempDir dir_;
};

TEST_F(FormatCommandsTest, MixedFormatsMakeOneBankWithOneReportLineEach) {
  WriteInput("a.bib", kBibtex);
  WriteInput("b.nbib", kMedline);
  WriteInput("own.txt", kLines);
  const ProgramRun run = Run("velmorandet-mkbank", {"a.bib", "b.nbib", "own.txt", "-o", "BANK"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "b.nbib:1: merged into a.bib:1 (same DOI 10.1/KAY)\n");
  EXPECT_TRUE(run.out.starts_with("velmorandet-mkbank: BANK: 4 references, ")) << run.out;
  EXPECT_TRUE(run.out.ends_with(
      " KiB; 5 references read, 1 merged, 0 renamed, 0 skipped, 0 characters transliterated, "
      "0 dropped, 0 without a title, 0 without authors\n"))
      << run.out;

  const ProgramRun out = Run("velmorandet-export", {"BANK", "--to", "lines"});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out,
            "ID   KAY1991           (Velmorandet bank N 2)\r\n"
            "RA   Kay B., van Dijk J.;\r\n"
            "RT   ABC transporters\r\n"
            "RL   Cell 7:1-9(1991)\r\n"
            "AB An abstract only this record has.\r\n"
            "CC   PMID 1234567; DOI 10.1/kay\r\n"
            "//\r\n"
            "ID   KAY1991B          (Velmorandet bank N 3)\r\n"
            "RA   Kay B.;\r\n"
            "RT   A second paper\r\n"
            "RL   (1992)\r\n"
            "//\r\n"
            "ID   PM7654321         (Velmorandet bank N 4)\r\n"
            "RA   Lee C.;\r\n"
            "RT   Third paper.\r\n"
            "RL   Gene (2000)\r\n"
            "CC   PMID 7654321\r\n"
            "//\r\n"
            "ID   OWN1              (Velmorandet bank N 5)\r\n"
            "RA   Mine A.;\r\n"
            "RT   My own\r\n"
            "//\r\n");
}

TEST_F(FormatCommandsTest, FromNamesTheFormatOfEveryInput) {
  WriteInput("library.dat", kBibtex);
  WriteInput("refs.doc", kBibtex);
  ProgramRun run = Run("velmorandet-mkbank", {"refs.doc", "-o", "BANK", "--quiet"});
  EXPECT_EQ(run.status, 0) << run.err;  // its content says BibTeX
  WriteInput("odd.doc", std::string("% a comment first\n").append(kBibtex));
  run = Run("velmorandet-mkbank", {"odd.doc", "-o", "BANK2", "--quiet"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "odd.doc: unknown format (name one with --from FORMAT)\n");
  run = Run("velmorandet-mkbank", {"odd.doc", "-o", "BANK2", "--quiet", "--from", "bibtex"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = Run("velmorandet-mkbank", {"odd.doc", "-o", "BANK3", "--from", "endnote"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("velmorandet-mkbank: unknown format endnote\nusage:")) << run.err;
}

TEST_F(FormatCommandsTest, BadInputExitsTwoAndWritesNoBank) {
  WriteInput("good.bib", kBibtex);
  WriteInput("open.bib", "@article{k1,\n  title={Open {brace},\n  author={X, Y}}\n");
  WriteInput("empty.bib", "@article{k2, year=2000}\n");
  struct Case {
    std::string input, error;
  };
  const std::vector<Case> cases = {
      {"open.bib", "open.bib:1: unbalanced brace: the entry is not closed\n"},
      {"empty.bib", "empty.bib:1: neither a title nor authors\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Run("velmorandet-mkbank", {"good.bib", c.input, "-o", "BANK"});
    EXPECT_EQ(run.status, 2) << c.input;
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"empty.bib", "good.bib", "open.bib"}));
}

TEST_F(FormatCommandsTest, ExportOfANumberFileByIndexNamesAndByNumbers) {
  WriteInput("a.bib", kBibtex);
  WriteInput("b.nbib", kMedline);
  ASSERT_EQ(Run("velmorandet-mkbank", {"a.bib", "b.nbib", "-o", "BANK", "--quiet"}).status, 0);
  // As the browser writes it: the numbers, then the index names (which take precedence).
  WriteInput("saved.nom", " 2\r\n99          2           \r\n 2\r\nPM7654321   KAY1991     \r\n");
  ProgramRun run = Run("velmorandet-export",
                       {"BANK", "--numbers", "saved.nom", "--to", "ris", "-o", "saved.ris"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string ris = Read("saved.ris");
  EXPECT_LT(ris.find("ID  - PM7654321"), ris.find("ID  - KAY1991")) << ris;
  EXPECT_EQ(ris.find("KAY1991B"), std::string::npos) << ris;
  // Numbers only: a number outside the bank is reported and left out.
  WriteInput("numbers.nom", " 2\r\n3           99          \r\n");
  run = Run("velmorandet-export", {"BANK", "--numbers", "numbers.nom", "--to", "bibtex"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "velmorandet-export: numbers.nom: warning: no reference 99 in the bank\n");
  EXPECT_TRUE(run.out.starts_with("@article{KAY1991B,\n")) << run.out;
  EXPECT_EQ(run.out.find("@article", 1), std::string::npos) << run.out;
}

TEST_F(FormatCommandsTest, ANumberFileOfAnotherBankNamesWhatIsMissingAndExitsOne) {
  WriteInput("a.bib", kBibtex);
  ASSERT_EQ(Run("velmorandet-mkbank", {"a.bib", "-o", "BANK", "--quiet"}).status, 0);
  WriteInput("foreign.nom", " 2\r\n40          41          \r\n");
  WriteInput("names.nom", " 1\r\n40          \r\n 1\r\nELSEWHERE   \r\n");
  ProgramRun run = Run("velmorandet-export", {"BANK", "--numbers", "foreign.nom", "--to", "ris"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "velmorandet-export: foreign.nom: warning: no reference 40 in the bank\n"
            "velmorandet-export: foreign.nom: warning: no reference 41 in the bank\n"
            "velmorandet-export: no references to write\n");
  run = Run("velmorandet-export",
            {"BANK", "--numbers", "names.nom", "--to", "bibtex", "-o", "out.bib"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "velmorandet-export: names.nom: warning: no reference ELSEWHERE in the bank\n"
            "velmorandet-export: no references to write\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "out.bib"));
}

TEST_F(FormatCommandsTest, AFailedOrEmptyBuildNeverReplacesABank) {
  std::string many;
  for (int i = 0; i < 200; ++i) {
    many += "@article{k" + std::to_string(i) + ", title={Paper " + std::to_string(i) +
            "}, author={Kay, B.}}\n";
  }
  WriteInput("many.bib", many);
  ASSERT_EQ(Run("velmorandet-mkbank", {"many.bib", "-o", "BANK", "--quiet"}).status, 0);
  const std::string before = Read("BANK/ti_rt.ban");
  for (const char* empty : {"empty.bib", "empty.ris", "empty.nbib"}) {
    WriteInput(empty, "");
    const ProgramRun run = Run("velmorandet-mkbank", {empty, "-o", "BANK", "--force"});
    EXPECT_EQ(run.status, 2) << empty;
    EXPECT_EQ(run.err, std::string("no references in ") + empty + "\n");
  }
  WriteInput("bad.ris", "TY  - JOUR\nTI  - A\0NUL\nER  - \n"s);
  EXPECT_EQ(Run("velmorandet-mkbank", {"many.bib", "bad.ris", "-o", "BANK", "--force"}).status, 2);
  EXPECT_EQ(Read("BANK/ti_rt.ban"), before);
}

TEST_F(FormatCommandsTest, SkipBadSkipsMalformedRecordsWithAWarningEach) {
  WriteInput("mixed.ris",
             "TY  - JOUR\nTI  - One\nAU  - Kay, B.\nER  - \n"
             "TY  - JOUR\nTI  - A NUL \0 here\nER  - \n"
             "TY  - JOUR\nPY  - 2000\nER  - \n"
             "TY  - JOUR\nTI  - Four\nAU  - Roe, R.\nER  - \n"s);
  ProgramRun run = Run("velmorandet-mkbank", {"mixed.ris", "-o", "BANK"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "mixed.ris:6: NUL byte\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "BANK"));
  run = Run("velmorandet-mkbank", {"mixed.ris", "-o", "BANK", "--skip-bad"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "mixed.ris:6: NUL byte (record skipped)\n"
            "mixed.ris:8: neither a title nor authors (record skipped)\n");
  EXPECT_TRUE(run.out.starts_with("velmorandet-mkbank: BANK: 2 references, ")) << run.out;
  EXPECT_NE(run.out.find("; 2 references read, 0 merged, 0 renamed, 2 skipped,"), std::string::npos)
      << run.out;
}

TEST_F(FormatCommandsTest, ExportErrors) {
  WriteInput("a.bib", kBibtex);
  ASSERT_EQ(Run("velmorandet-mkbank", {"a.bib", "-o", "BANK", "--quiet"}).status, 0);
  WriteInput("bad.nom", "not numbers\n");
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const std::vector<Case> cases = {
      {{"BANK"}, "velmorandet-export: no output format (--to FORMAT)"},
      {{"BANK", "--to", "word"}, "velmorandet-export: unknown output format word"},
      {{"--to", "ris"}, "velmorandet-export: no bank directory"},
      {{"NOBANK", "--to", "ris"}, "velmorandet-export: NOBANK: not a bank (no JOUDIC.BAN)"},
      {{"BANK", "--to", "ris", "--numbers", "bad.nom"},
       "velmorandet-export: bad.nom: not a reference-number file (error in its numbers part)"},
      {{"BANK", "--to", "ris", "--numbers", "none.nom"},
       "velmorandet-export: none.nom: No such file or directory"},
      {{"BANK", "--to", "ris", "-o", "missing/dir/out.ris"},
       "velmorandet-export: missing/dir/out.ris: No such file or directory"},
      // Never waited on nor read without end.
      {{"BANK", "--to", "ris", "--numbers", "fifo.nom"},
       "velmorandet-export: fifo.nom: not a regular file"},
      {{"BANK", "--to", "ris", "--numbers", "/dev/zero"},
       "velmorandet-export: /dev/zero: not a regular file"},
      {{"BANK", "--to", "ris", "--numbers", "BANK"},
       "velmorandet-export: BANK: not a regular file"},
  };
  ASSERT_EQ(mkfifo((dir_.path() + "fifo.nom").c_str(), 0600), 0);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"10", BuiltProgram("velmorandet-export")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunProgram("timeout", args, dir_.path());
    EXPECT_EQ(run.status, 2) << c.first_line;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
    EXPECT_EQ(run.out, "");
  }
  const ProgramRun full = RunProgram(BuiltProgram("velmorandet-export"), {"BANK", "--to", "bibtex"},
                                     dir_.path(), "", "/dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "velmorandet-export: standard output: No space left on device\n");
}

// Export formats blocks of references on several threads; the file must not depend on how many.
TEST_F(FormatCommandsTest, ExportWritesTheSameBytesOnOneThreadAsOnMany) {
  ASSERT_EQ(RunProgram(BuiltProgram("velmorandet-genrefs"), {"3000"}, dir_.path(), "",
                       dir_.path() + "generated.txt")
                .status,
            0);
  ASSERT_EQ(Run("velmorandet-mkbank", {"generated.txt", "-o", "BANK", "--quiet"}).status, 0);
  for (const std::string format : {"bibtex", "ris", "medline", "lines"}) {
    std::string texts[2];
    for (const int threads : {1, 7}) {
      const ProgramRun run =
          RunProgram("env",
                     {"VELMORANDET_THREADS=" + std::to_string(threads),
                      BuiltProgram("velmorandet-export"), "BANK", "--to", format},
                     dir_.path());
      ASSERT_EQ(run.status, 0) << format << ": " << run.err;
      texts[threads == 1 ? 0 : 1] = run.out;
    }
    EXPECT_GT(texts[0].size(), std::size_t{3000} * 100) << format;
    EXPECT_TRUE(texts[0] == texts[1]) << format;
  }
}

TEST_F(FormatCommandsTest, HelpAndVersion) {
  for (const std::string program : {"velmorandet-export", "velmorandet-mkbank"}) {
    ProgramRun run = Run(program, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, program + " " + VELMORANDET_VERSION + "\n");
    run = Run(program, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("usage: " + program + " ")) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace velmorandet
