// The -o FILE of velmorandet-query and velmorandet-export: FILE is replaced only by a complete
// new file, a failure leaves it (and every link to it) as it was, and names that must not be
// replaced (anything but a regular file, the bank's own files) are refused with exit status 2.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/bank_file_routes.h"
#include "support/directory_names.h"
#include "support/fifo_guard.h"
#include "support/file_nodes.h"
#include "support/fixture_bank.h"
#include "support/work_dir.h"
#include "tools/program_runner.h"

namespace velmorandet {
namespace {

using testing::BuiltProgram;
using testing::DirectoryNames;
using testing::FileMode;
using testing::FixtureBank;
using testing::LinkTarget;
using testing::NodeType;
using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr const char* kOldContents = "the user's only copy\n";

// Both programs write the bank's references in the line layout, to -o FILE (to standard output
// when FILE is "").
struct Writer {
  const char* program;
  std::vector<std::string> (*bank_args)(const std::string& bank);
  std::vector<std::string> args(const std::string& bank, const std::string& out) const {
    std::vector<std::string> all = bank_args(bank);
    if (!out.empty()) all.insert(all.end(), {"-o", out});
    return all;
  }
};
const Writer kWriters[] = {
    {"velmorandet-query",
     [](const std::string& bank) {
       return std::vector<std::string>{"--bank", bank, "--format", "lines"};
     }},
    {"velmorandet-export",
     [](const std::string& bank) {
       return std::vector<std::string>{bank, "--to", "lines"};
     }},
};

const FixtureBank& Bank() {
  static const FixtureBank bank(testing::NumberedReferences(100));  // some 8 KB of lines
  return bank;
}

std::string Program(const Writer& writer) { return BuiltProgram(writer.program); }

// The program run in dir with its output to out; prefix is shell text run first.
ProgramRun Write(const Writer& writer, const std::string& dir, const std::string& out,
                 const std::string& prefix = "") {
  std::vector<std::string> args = {"-c", prefix + " exec \"$0\" \"$@\"", Program(writer)};
  for (const std::string& arg : writer.args(Bank().dir(), out)) args.push_back(arg);
  return RunProgram("sh", args, dir);
}

// What the program writes to standard output, for comparison.
std::string ExpectedLines(const Writer& writer) {
  TempDir dir;
  return Write(writer, dir.path(), "").out;
}

bool Mentions(const ProgramRun& run, const std::string& text) {
  return run.err.find(text) != std::string::npos;
}

TEST(OutputFileTest, AFailedWriteLeavesTheFileAndItsLinksAsTheyWere) {
  for (const Writer& writer : kWriters) {
    for (const char* name : {"refs.txt", "link.txt"}) {
      SCOPED_TRACE(std::string(writer.program) + " -o " + name);
      TempDir dir;
      WriteFileBytes(dir.path() + "refs.txt", kOldContents);
      ASSERT_EQ(symlink("refs.txt", (dir.path() + "link.txt").c_str()), 0);
      // Files of at most 512 bytes: the output does not fit.
      const ProgramRun run = Write(writer, dir.path(), name, "trap '' XFSZ; ulimit -f 1;");
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(Mentions(run, std::string(": File too large"))) << run.err;
      EXPECT_EQ(ReadWholeFile(dir.path() + "refs.txt"), kOldContents);
      EXPECT_EQ(LinkTarget(dir.path() + "link.txt"), "refs.txt");
      EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"link.txt", "refs.txt"}))
          << "no temporary file left";
    }
  }
}

TEST(OutputFileTest, ALinkIsFollowedAndStaysALink) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.program);
    TempDir dir;
    ASSERT_EQ(mkdir((dir.path() + "kept").c_str(), 0700), 0);
    WriteFileBytes(dir.path() + "kept/refs.txt", kOldContents);
    ASSERT_EQ(chmod((dir.path() + "kept/refs.txt").c_str(), 0640), 0);
    ASSERT_EQ(symlink("kept/refs.txt", (dir.path() + "link.txt").c_str()), 0);
    const ProgramRun run = Write(writer, dir.path(), "link.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(dir.path() + "kept/refs.txt"), ExpectedLines(writer));
    EXPECT_EQ(LinkTarget(dir.path() + "link.txt"), "kept/refs.txt");
    EXPECT_EQ(FileMode(dir.path() + "kept/refs.txt"), 0640u) << "the file keeps its mode";
    EXPECT_EQ(DirectoryNames(dir.path() + "kept"), std::vector<std::string>{"refs.txt"});
  }
}

// A FIFO would hold the program (or get the references), a device would be written to; they are
// refused before anything is opened, and nothing is made beside them.
TEST(OutputFileTest, NamesHoldingAnythingButARegularFileAreRefusedAndLeftAlone) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.program);
    TempDir dir;
    const testing::NodesNotToReplace nodes(dir.path());
    ASSERT_TRUE(nodes.made());
    ASSERT_EQ(mkdir((dir.path() + "directory").c_str(), 0700), 0);
    struct Case {
      std::string name;
      std::string message;
    };
    std::vector<Case> cases = {{"directory", "directory: Is a directory"}};
    for (const std::string& name : nodes.names()) {
      cases.push_back({name, name + (name == "dangling" ? ": a symbolic link that leads nowhere"
                                                        : ": not a regular file")});
    }
    const std::vector<std::string> before = DirectoryNames(dir.path());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const mode_t type = NodeType(dir.path() + c.name);
      ProgramRun run;
      EXPECT_TRUE(nodes.fifo().ReturnsWithin(testing::kFifoLimit, [&] {
        run = Write(writer, dir.path(), c.name);
      })) << "held by the FIFO";
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(Mentions(run, c.message)) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(NodeType(dir.path() + c.name), type) << "the node is not replaced";
    }
    EXPECT_EQ(LinkTarget(dir.path() + "to-fifo"), "fifo");
    EXPECT_EQ(DirectoryNames(dir.path()), before) << "nothing made, nothing removed";
  }
}

// The bank being read is never its own output, by whatever name it is reached (compared as
// files, not names), nor does the output become one of its files.
TEST(OutputFileTest, TheBanksOwnFilesAreRefused) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.program);
    const FixtureBank bank(testing::NumberedReferences(3));
    TempDir dir;
    std::vector<std::string> names = testing::NamesLeadingIntoBank(bank.dir(), dir.path());
    names.push_back(bank.dir() + "ind0.ban");
    const auto files = testing::FilesWithBytes(bank.dir());
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      std::vector<std::string> args = writer.args(bank.dir(), name);
      const ProgramRun run = RunProgram(Program(writer), args, dir.path());
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(Mentions(run, name + ": a file of the bank being read")) << run.err;
    }
    EXPECT_EQ(testing::FilesWithBytes(bank.dir()), files);
    // A file of the user's own beside the bank's is written as any other.
    const ProgramRun notes =
        RunProgram(Program(writer), writer.args(bank.dir(), bank.dir() + "notes.txt"), dir.path());
    EXPECT_EQ(notes.status, 0) << notes.err;
  }
}

// The program run in a file system of 64 KiB that a filler file has filled, FILE holding the
// old contents: the listing of the file system and FILE's contents after the run, with its
// status. Skipped where no user and mount namespace can be made.
TEST(OutputFileTest, AFullDiskIsReportedAndLeavesTheFile) {
  TempDir probe;
  if (RunProgram("unshare",
                 {"-rm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\"", probe.path()},
                 probe.path())
          .status != 0) {
    GTEST_SKIP() << "no user and mount namespace with a tmpfs here (unshare -rm)";
  }
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.program);
    TempDir dir;
    std::vector<std::string> args = {
        "-rm",
        "sh",
        "-c",
        "mount -t tmpfs -o size=64k tmpfs \"$0\" && cd \"$0\" && printf '%s' \"$1\" > refs.txt &&"
        " { dd if=/dev/zero of=filler bs=4096 2>/dev/null; true; } && shift &&"
        " \"$@\" 2>&1; echo \"status $?\"; ls -A; cat refs.txt",
        dir.path(),
        kOldContents,
        Program(writer)};
    for (const std::string& arg : writer.args(Bank().dir(), "refs.txt")) args.push_back(arg);
    const ProgramRun run = RunProgram("unshare", args, dir.path());
    EXPECT_EQ(run.out, std::string(writer.program) +
                           ": refs.txt: No space left on device\nstatus 2\nfiller\nrefs.txt\n" +
                           kOldContents);
  }
}

}  // namespace
}  // namespace velmorandet
