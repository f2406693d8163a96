#include "base/replacing_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/directory_names.h"
#include "support/fifo_guard.h"
#include "support/file_nodes.h"
#include "support/file_size_limit.h"
#include "support/fixture_bank.h"
#include "support/work_dir.h"

namespace velmorandet {
namespace {

using testing::DirectoryNames;
using testing::FileMode;
using testing::kFifoLimit;
using testing::LinkTarget;
using testing::NodeType;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteFileBytes;

// Replaces path's contents by text in one Write; whether the whole replacement succeeded.
bool Replace(const std::string& path, std::string_view text, const ReplaceOptions& options = {}) {
  ReplacingFile file;
  return file.Prepare(path, options) == ReplaceCheck::kReplaceable && file.Open() &&
         file.Write(text) && file.Commit();
}

TEST(ReplacingFileTest, SymbolicLinkIsWrittenThroughAndStaysALink) {
  TempDir dir;
  const std::string here = dir.path() + "here/";
  const std::string there = dir.path() + "there/";
  ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(there.c_str(), 0700), 0);
  WriteFileBytes(there + "LIST.NOM", "old contents\r\n");
  ASSERT_EQ(chmod((there + "LIST.NOM").c_str(), 0640), 0);
  ASSERT_EQ(symlink("../there/LIST.NOM", (here + "link.nom").c_str()), 0);
  ASSERT_EQ(symlink("link.nom", (here + "link-to-link.nom").c_str()), 0);

  for (const char* name : {"link.nom", "link-to-link.nom"}) {
    SCOPED_TRACE(name);
    const std::string text = std::string("written through ") + name + "\r\n";
    EXPECT_TRUE(Replace(here + name, text));
    EXPECT_EQ(ReadWholeFile(there + "LIST.NOM"), text);
    EXPECT_EQ(NodeType(there + "LIST.NOM"), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(FileMode(there + "LIST.NOM"), 0640u) << "the target keeps its mode";
  }
  EXPECT_EQ(LinkTarget(here + "link.nom"), "../there/LIST.NOM");
  EXPECT_EQ(LinkTarget(here + "link-to-link.nom"), "link.nom");
  EXPECT_EQ(DirectoryNames(here), (std::vector<std::string>{"link-to-link.nom", "link.nom"}));
  EXPECT_EQ(DirectoryNames(there), std::vector<std::string>{"LIST.NOM"}) << "no temporary left";
}

// The bank map: a link under the name is replaced itself, so nothing is written where it leads.
TEST(ReplacingFileTest, ReplacingTheLinkItselfLeavesWhatItLeadsTo) {
  TempDir dir;
  WriteFileBytes(dir.path() + "precious", "not to be written\n");
  ASSERT_EQ(symlink("precious", (dir.path() + "BANK1.MAP").c_str()), 0);
  ReplaceOptions options;
  options.replace_link = true;
  options.mode = 0644;
  EXPECT_TRUE(Replace(dir.path() + "BANK1.MAP", "map", options));
  EXPECT_EQ(NodeType(dir.path() + "BANK1.MAP"), static_cast<mode_t>(S_IFREG));
  EXPECT_EQ(ReadWholeFile(dir.path() + "BANK1.MAP"), "map");
  EXPECT_EQ(ReadWholeFile(dir.path() + "precious"), "not to be written\n");
}

TEST(ReplacingFileTest, AForcedModeHoldsForANewAndAReplacedFile) {
  TempDir dir;
  WriteFileBytes(dir.path() + "old.conf", "old\n");
  ASSERT_EQ(chmod((dir.path() + "old.conf").c_str(), 0644), 0);
  ReplaceOptions options;
  options.mode = 0600;
  options.force_mode = true;
  for (const char* name : {"old.conf", "new.conf"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Replace(dir.path() + name, "secret\n", options));
    EXPECT_EQ(FileMode(dir.path() + name), 0600u);
  }
}

TEST(ReplacingFileTest, FailedWriteThroughALinkKeepsTheTargetAndSaysWhy) {
  TempDir dir;
  WriteFileBytes(dir.path() + "LIST.NOM", "old\r\n");
  ASSERT_EQ(symlink("LIST.NOM", (dir.path() + "link.nom").c_str()), 0);
  {
    testing::ScopedFileSizeLimit limit(5);
    ASSERT_TRUE(limit.active());
    ReplacingFile file;
    ASSERT_EQ(file.Prepare(dir.path() + "link.nom"), ReplaceCheck::kReplaceable);
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(file.Write("a text longer than five bytes"));
    EXPECT_FALSE(file.Write("x")) << "a failed file takes nothing more";
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.error(), std::strerror(EFBIG));
  }
  EXPECT_EQ(ReadWholeFile(dir.path() + "LIST.NOM"), "old\r\n");
  EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"LIST.NOM", "link.nom"}));
}

// A stream larger than its buffer, pieces written at places and an abandoned file.
TEST(ReplacingFileTest, StreamAndPlacedWritesMakeTheFileAndAbandonLeavesTheOld) {
  TempDir dir;
  const std::string path = dir.path() + "out.txt";
  WriteFileBytes(path, "old");
  std::string expected;
  {
    ReplacingFile file;
    ASSERT_EQ(file.Prepare(path), ReplaceCheck::kReplaceable);
    ASSERT_TRUE(file.Open());
    std::FILE* stream = file.Stream();
    ASSERT_NE(stream, nullptr);
    for (int i = 0; i < 20000; ++i) {
      const std::string line = "line " + std::to_string(i) + "\n";
      std::fputs(line.c_str(), stream);
      expected += line;
    }
    EXPECT_EQ(ReadWholeFile(path), "old") << "nothing shows before the commit";
    EXPECT_TRUE(file.Commit()) << file.error();
  }
  EXPECT_EQ(ReadWholeFile(path), expected);
  {
    ReplacingFile file;
    ASSERT_EQ(file.Prepare(path), ReplaceCheck::kReplaceable);
    ASSERT_TRUE(file.Open());
    const std::uint8_t page[] = {'a', 'b'};
    ASSERT_TRUE(file.WriteAt(4, page));
    ASSERT_TRUE(file.WriteAt(0, page));
    ASSERT_TRUE(file.Write("c"));
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadWholeFile(path), std::string("ab\0\0abc", 7));
  {
    ReplacingFile file;
    ASSERT_EQ(file.Prepare(path), ReplaceCheck::kReplaceable);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("never committed"));
  }
  EXPECT_EQ(ReadWholeFile(path), std::string("ab\0\0abc", 7));
  EXPECT_EQ(DirectoryNames(dir.path()), std::vector<std::string>{"out.txt"});
}

// A name holding anything but a regular file (or a link to one) is left as it is: nothing is
// created beside it, and a FIFO is never opened.
TEST(ReplacingFileTest, NodesOtherThanRegularFilesAreRefusedAndLeftAlone) {
  TempDir dir;
  const testing::NodesNotToReplace nodes(dir.path());
  ASSERT_TRUE(nodes.made());
  const std::vector<std::string> before = DirectoryNames(dir.path());
  for (const std::string& name : nodes.names()) {
    SCOPED_TRACE(name);
    const std::string path = dir.path() + name;
    const mode_t type = NodeType(path);
    ReplacingFile file;
    EXPECT_TRUE(nodes.fifo().ReturnsWithin(kFifoLimit, [&] {
      EXPECT_EQ(file.Prepare(path), ReplaceCheck::kNotRegular);
      EXPECT_FALSE(file.Open());
      EXPECT_FALSE(file.Commit());
    })) << "held by the FIFO";
    EXPECT_NE(file.error(), "");
    EXPECT_EQ(NodeType(path), type) << "the node is not replaced";
  }
  EXPECT_EQ(LinkTarget(dir.path() + "to-fifo"), "fifo");
  EXPECT_EQ(DirectoryNames(dir.path()), before) << "nothing created, nothing removed";

  ReplacingFile file;
  EXPECT_EQ(file.Prepare(dir.path()), ReplaceCheck::kCannotWrite);
  EXPECT_EQ(file.Prepare(dir.path() + "no/such/dir/out"), ReplaceCheck::kCannotWrite);
  EXPECT_EQ(file.error(), std::strerror(ENOENT));
}

// A program ended by a signal while its file is unfinished leaves no temporary file, and the old
// file as it was; the signal still ends it.
TEST(ReplacingFileTest, ASignalThatEndsTheProgramRemovesTheTemporaryFile) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    const std::string path = dir.path() + "out.txt";
    WriteFileBytes(path, "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (const int s : {SIGTERM, SIGHUP, SIGINT}) signal(s, SIG_DFL);
      ReplacingFile file;
      if (file.Prepare(path) != ReplaceCheck::kReplaceable || !file.Open() ||
          !file.Write("unfinished") || DirectoryNames(dir.path()).size() != 2) {
        _exit(3);
      }
      raise(signal_number);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(DirectoryNames(dir.path()), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadWholeFile(path), "old");
  }
}

// With the file done, the signals have their earlier actions again.
TEST(ReplacingFileTest, TheSignalsActionsComeBackAfterTheFile) {
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
  TempDir dir;
  {
    ReplacingFile file;
    ASSERT_EQ(file.Prepare(dir.path() + "out"), ReplaceCheck::kReplaceable);
    ASSERT_TRUE(file.Open());
    struct sigaction during {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    EXPECT_TRUE(file.Commit());
  }
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace velmorandet
