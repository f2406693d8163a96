// The velmorandet-mkbank command: its command line, its messages and exit statuses, and the bank
// directory it leaves (or does not leave) behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/record_access.h"
#include "bank/motif_index.h"
#include "gtest/gtest.h"
#include "support/directory_names.h"
#include "support/fixture_bank.h"
#include "tools/program_runner.h"

namespace velmorandet {
namespace {

namespace fs = std::filesystem;
using testing::TestBank;
using testing::BuiltProgram;
using testing::DirectoryNameSet;
using testing::ProgramRun;
using testing::ReadReference;
using testing::RunProgram;
using testing::StartedProgram;
using testing::TempDir;

constexpr const char* kTwoReferences =
    "ID   SMITH90\n"
    "RA   Smith J.A., Jones B.;\n"
    "RT   Nucleotide sequence of the recA gene\n"
    "RL   J. Mol. Biol. 215:403-410(1990)\n"
    "KW   DNA repair; recombination\n"
    "AB   The recA gene encodes a protein.\n"
    "//\n"
    "ID   KAY91\n"
    "RA   Kay B.;\n"
    "RT   ABC transporters\n"
    "//\n";

class MkbankTest : public ::testing::Test {
 protected:
  ProgramRun Mkbank(const std::vector<std::string>& args, const std::string& input = "") {
    return RunProgram(BuiltProgram("velmorandet-mkbank"), args, dir_.path(), input);
  }
  void WriteInput(const std::string& name, const std::string& text) const {
    std::ofstream(dir_.path() + name, std::ios::binary) << text;
  }
  std::set<std::string> Entries() const { return DirectoryNameSet(dir_.path()); }
  // Waits (up to 60 s) until a temporary bank directory named for name shows beside it.
  bool TemporaryDirectoryShows(const std::string& name) const {
    for (int i = 0; i < 60000; ++i) {
      for (const std::string& entry : Entries()) {
        if (entry.starts_with("." + name + ".tmp-")) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  std::string Path(const std::string& name) const { return dir_.path() + name; }
  // The number of references of the bank in dir (its ReferenceBound less 2); the bank must pass
  // the bank check.
  std::int32_t ReferenceCount(const std::string& name) const {
    testing::ExpectSoundBank(Path(name) + "/");
    TestBank bank(Path(name));
    OpenFileSet(bank, 0, kJournalReferences);
    return EndRecord(bank, BankSlot::kValue) - 2;
  }

  TempDir dir_;
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(MkbankTest, BadCommandLinesExitTwoWithAMessageAndTheUsage) {
  WriteInput("refs.txt", kTwoReferences);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "velmorandet-mkbank: no input file"},
      {{"refs.txt"}, "velmorandet-mkbank: no bank directory (-o DIR)"},
      {{"refs.txt", "-o"}, "velmorandet-mkbank: -o needs a directory"},
      {{"refs.txt", "-o", "BANK", "--bogus"}, "velmorandet-mkbank: unknown option --bogus"},
      {{"refs.txt", "-o", "BANK", "--omit"}, "velmorandet-mkbank: --omit needs a field"},
      {{"refs.txt", "-o", "BANK", "--omit", "colour"}, "velmorandet-mkbank: unknown field colour"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Mkbank(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(FirstLine(run.err), c.message);
    EXPECT_NE(run.err.find("usage: velmorandet-mkbank INPUT... -o DIR"), std::string::npos);
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"refs.txt"});
}

TEST_F(MkbankTest, BadInputExitsTwoWithFileAndLineAndLeavesNoDirectory) {
  WriteInput("refs.txt", std::string(kTwoReferences) + "ID   X1\nXX   what\n//\n");
  ProgramRun run = Mkbank({"refs.txt", "-o", "BANK"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "refs.txt:13: unknown line code \"XX\"\n");
  run = Mkbank({"missing.txt", "-o", "BANK"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "missing.txt: No such file or directory\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"refs.txt"});
}

TEST_F(MkbankTest, BuildsABankFromFilesAndStandardInput) {
  WriteInput("refs.txt", kTwoReferences);
  ProgramRun run = Mkbank({"refs.txt", "-o", "BANK"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no progress bar: standard error is not a terminal
  EXPECT_TRUE(run.out.starts_with(
      "velmorandet-mkbank: BANK: 2 references, 2 index names, 2 titles, 1 journal references, "
      "3 authors, 2 keywords, 1 journals, 1 abstracts, "))
      << run.out;
  EXPECT_TRUE(run.out.ends_with(
      " KiB; 2 references read, 0 merged, 0 renamed, 0 skipped, 0 characters transliterated, "
      "0 dropped, 0 without a title, 0 without authors\n"))
      << run.out;
  EXPECT_EQ(ReferenceCount("BANK"), 2);

  run = Mkbank({"-", "-o", "FROM_STDIN", "--quiet"}, kTwoReferences);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  TestBank bank(Path("FROM_STDIN"));
  EXPECT_EQ(ReadReference(bank, 2).authors, (std::vector<std::string>{"Smith J.A.", "Jones B."}));
  EXPECT_EQ(ReadReference(bank, 3).title, "ABC transporters");
}

TEST_F(MkbankTest, SeveralInputsMakeOneBankInTheirOrder) {
  WriteInput("a.txt", kTwoReferences);
  WriteInput("b.txt", "RA   Lee K.;\nRT   Third\nRL   Gene 1:2(1994)\n//\n");
  const ProgramRun run = Mkbank({"a.txt", "b.txt", "-o", "BANK", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  TestBank bank(Path("BANK"));
  EXPECT_EQ(ReadReference(bank, 4).id, "LEE94");  // made from the author and the year
  EXPECT_EQ(ReadReference(bank, 4).title, "Third");
}

TEST_F(MkbankTest, ExistingDirectoryIsReplacedOnlyWithForce) {
  WriteInput("refs.txt", kTwoReferences);
  ASSERT_EQ(Mkbank({"refs.txt", "-o", "BANK", "--quiet"}).status, 0);
  WriteInput("more.txt", std::string(kTwoReferences) + "ID   THIRD\nRT   t\n//\n");
  ProgramRun run = Mkbank({"more.txt", "-o", "BANK", "--quiet"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "velmorandet-mkbank: " + fs::canonical(dir_.path()).string() +
                         "/BANK: already exists (--force replaces it)\n");
  EXPECT_EQ(ReferenceCount("BANK"), 2);
  run = Mkbank({"more.txt", "-o", "BANK", "--quiet", "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReferenceCount("BANK"), 3);
  EXPECT_EQ(Entries(), (std::set<std::string>{"BANK", "more.txt", "refs.txt"}));
}

TEST_F(MkbankTest, ForceReplacesABankWithItsMotifIndex) {
  WriteInput("refs.txt", "ID   A1\nRT   t\nAB   The motif GATCGATC.\n//\n");
  ASSERT_EQ(Mkbank({"refs.txt", "-o", "BANK", "--quiet"}).status, 0);
  ASSERT_TRUE(fs::exists(Path(std::string("BANK/") + kMotifIndexFile)));
  const ProgramRun run = Mkbank({"refs.txt", "-o", "BANK", "--quiet", "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(MkbankTest, ForceRefusesADirectoryHoldingTheInputOrOtherFilesOfTheUser) {
  WriteInput("refs.txt", kTwoReferences);
  ASSERT_EQ(Mkbank({"refs.txt", "-o", "B", "--quiet"}).status, 0);
  const std::set<std::string> bank = DirectoryNameSet(Path("B"));
  // The user keeps references beside the bank and rebuilds it from there.
  WriteInput("B/my-refs.txt", kTwoReferences);
  const std::string canonical = fs::canonical(dir_.path()).string() + "/B";
  ProgramRun run = Mkbank({"B/my-refs.txt", "-o", "B", "--force", "--quiet"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "velmorandet-mkbank: " + canonical +
                         ": holds my-refs.txt, which is not a bank file; not replaced\n");
  EXPECT_EQ(testing::ReadWholeFile(Path("B/my-refs.txt")), kTwoReferences);
  fs::remove(Path("B/my-refs.txt"));
  EXPECT_EQ(DirectoryNameSet(Path("B")), bank);
  EXPECT_EQ(ReferenceCount("B"), 2);
  EXPECT_EQ(Entries(), (std::set<std::string>{"B", "refs.txt"}));
}

TEST_F(MkbankTest, RemovedWorkingDirectoryIsReportedWithExitTwo) {
  struct Case {
    std::string output;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"BANK", 2,
       "velmorandet-mkbank: BANK: cannot find the current directory: No such file or directory\n"},
      {Path("ELSEWHERE"), 0, ""},  // an absolute DIR needs no current directory
  };
  for (const Case& c : cases) {
    fs::create_directory(Path("gone"));
    StartedProgram program(BuiltProgram("velmorandet-mkbank"), {"-", "-o", c.output, "--quiet"},
                           {.work_dir = Path("gone"), .remove_work_dir = true});
    ASSERT_TRUE(program.started());
    program.Write(kTwoReferences);
    program.CloseInput();
    const ProgramRun run = program.Wait();
    EXPECT_EQ(run.status, c.status) << c.output;
    EXPECT_EQ(run.err, c.err) << c.output;
  }
  EXPECT_EQ(ReferenceCount("ELSEWHERE"), 2);
  EXPECT_EQ(Entries(), std::set<std::string>{"ELSEWHERE"});
}

TEST_F(MkbankTest, ReadsAPipeNamedAsInputOnce) {
  ASSERT_EQ(::mkfifo(Path("refs.txt").c_str(), 0600), 0);
  StartedProgram program(BuiltProgram("velmorandet-mkbank"), {"refs.txt", "-o", "BANK", "--quiet"},
                         {.work_dir = dir_.path(), .input_path = "/dev/null"});
  ASSERT_TRUE(program.started());
  const int fifo = ::open(Path("refs.txt").c_str(), O_WRONLY);  // waits for the reader
  ASSERT_GE(fifo, 0);
  const std::string text = kTwoReferences;
  EXPECT_EQ(::write(fifo, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fifo);
  const ProgramRun run = program.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReferenceCount("BANK"), 2);
}

TEST_F(MkbankTest, SignalDuringABuildRemovesItsTemporaryDirectory) {
  WriteInput("two.txt", kTwoReferences);
  ASSERT_EQ(Mkbank({"two.txt", "-o", "OLD", "--quiet"}).status, 0);
  const std::set<std::string> before = Entries();
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (const std::string dir : {"NEW", "OLD"}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + " building " + dir);
      // The build has written part of the bank and waits for more input when the signal comes.
      StartedProgram program(BuiltProgram("velmorandet-mkbank"),
                             {"-", "-o", dir, "--force", "--quiet"}, {.work_dir = dir_.path()});
      ASSERT_TRUE(program.Write(kTwoReferences));
      ASSERT_TRUE(TemporaryDirectoryShows(dir));
      program.Signal(signal_number);
      int ended_by = 0;
      const ProgramRun run = program.Wait(&ended_by);
      EXPECT_EQ(ended_by, signal_number) << run.err;
      EXPECT_EQ(Entries(), before);
      EXPECT_EQ(ReferenceCount("OLD"), 2);
    }
  }
}

TEST_F(MkbankTest, ReverseFilesAndFieldsCanBeLeftOut) {
  WriteInput("refs.txt", kTwoReferences);
  const ProgramRun run =
      Mkbank({"refs.txt", "-o", "BANK", "--quiet", "--no-reverse", "--omit", "keywords", "--omit", "0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(DirectoryNameSet(Path("BANK")),
            (std::set<std::string>{"au_ra.ban", "au_ra0.ban", "au_ra1.ban", "au_ra2.ban",
                                   "bank1.map", "ind.ban", "ind0.ban", "ind2.ban", "joudic.ban",
                                   "joudic2.ban", "so_rl.ban", "so_rl0.ban", "so_rl2.ban",
                                   "ti_rt.ban", "ti_rt0.ban", "ti_rt2.ban"}));
}

TEST_F(MkbankTest, PrintFileReadsBack) {
  // What the print file writes: the bank number after the ID, CR LF, wrapped fields.
  WriteInput("print.txt",
             "ID   SMITH90           (Velmorandet bank N 2)\r\n"
             "RA   Smith J.A., Jones B.;\r\n"
             "RT   A title long enough to be wrapped by the print file at the last blank or \r\n"
             "     full stop before its seventy-fourth character, as this one is.\r\n"
             "RL   J. Mol. Biol. 215:403-410(1990)\r\n"
             "//\r\n");
  const ProgramRun run = Mkbank({"print.txt", "-o", "BANK", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  TestBank bank(Path("BANK"));
  const SourceReference ref = ReadReference(bank, 2);
  EXPECT_EQ(ref.id, "SMITH90");
  EXPECT_EQ(ref.title,
            "A title long enough to be wrapped by the print file at the last blank or full stop "
            "before its seventy-fourth character, as this one is.");
}

TEST_F(MkbankTest, WarnsOfCharactersWithoutAsciiFormAndOfCutIndexNames) {
  WriteInput("refs.txt", "ID   ABCDEFGHIJKL\nRT   snow \xE2\x98\x83\n//\n");
  const ProgramRun run = Mkbank({"refs.txt", "-o", "BANK", "--quiet"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "velmorandet-mkbank: warning: 1 characters have no ASCII form and were written as '?'\n"
            "velmorandet-mkbank: warning: 1 index names were cut to 9 characters\n");
}

TEST_F(MkbankTest, BuildsTheGeneratorsOutput) {
  const ProgramRun generated =
      RunProgram(BuiltProgram("velmorandet-genrefs"), {"300", "--seed", "5"}, dir_.path());
  ASSERT_EQ(generated.status, 0) << generated.err;
  const ProgramRun run = Mkbank({"-", "-o", "BANK", "--quiet"}, generated.out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReferenceCount("BANK"), 300);
}

// FNV-1a over the names and bytes of every file of dir, in name order.
// The digest of a bank's files but the motif index, which the builder did not write before.
std::uint64_t DirectoryDigest(const std::string& dir) {
  std::uint64_t hash = 0xcbf29ce484222325;
  auto add = [&hash](const std::string& bytes) {
    for (const char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3;
    }
  };
  for (const std::string& name : testing::DirectoryNames(dir)) {
    if (name == kMotifIndexFile) continue;
    add(name + '\0');
    add(testing::ReadWholeFile(dir + "/" + name));
  }
  return hash;
}

TEST_F(MkbankTest, GeneratedBankHasTheBytesOfTheSingleThreadedBuilder) {
  const ProgramRun generated = RunProgram(BuiltProgram("velmorandet-genrefs"),
                                          {"3000", "--seed", "1994"}, dir_.path(), "",
                                          Path("refs.txt"));
  ASSERT_EQ(generated.status, 0) << generated.err;
  // The digest of the bank that the builder wrote before it used threads, for the same input.
  constexpr std::uint64_t kDigest = 0x6649960f5780e138;
  for (const char* threads : {"1", "3", "8"}) {
    const std::string dir = std::string("T") + threads;
    const ProgramRun run =
        RunProgram("/usr/bin/env",
                   {std::string("VELMORANDET_THREADS=") + threads,
                    BuiltProgram("velmorandet-mkbank"), "refs.txt", "-o", dir, "--quiet"},
                   dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(DirectoryDigest(Path(dir)), kDigest) << threads << " threads";
    EXPECT_EQ(testing::ReadWholeFile(Path(dir + "/" + kMotifIndexFile)),
              testing::ReadWholeFile(Path(std::string("T1/") + kMotifIndexFile)))
        << threads << " threads";
  }
  const ProgramRun plain = RunProgram(
      BuiltProgram("velmorandet-mkbank"), {"refs.txt", "-o", "plain", "--quiet", "--no-motif-index"},
      dir_.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(DirectoryDigest(Path("plain")), kDigest);
  EXPECT_FALSE(std::filesystem::exists(Path(std::string("plain/") + kMotifIndexFile)));
}

}  // namespace
}  // namespace velmorandet
