/*
 * Drives ReplacingFile directly, and WriteNumberFile through its dialogue, at names that are
 * symbolic links, FIFOs, sockets or device nodes. Replace runs Begin and then Commit, and its two
 * results are compared with what the disk holds afterwards: contents, node type, link text and
 * directory listing. The listing counts as much as the contents, because a leftover temporary or a
 * newly created link target would appear there. Calls that might block on a FIFO run inside
 * ReturnsWithin, whose result is checked.
 */
#include "io/checked_output.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "io/io_fixture.h"
#include "io/number_file.h"
#include "support/fifo_guard.h"

namespace velmorandet {
namespace {

using testing::DirectoryNames;
using testing::IoFixture;
using testing::kFifoLimit;
using testing::NumberedReferences;
using testing::ReadWholeFile;
using testing::ScopedFifo;
using testing::TempDir;
using testing::WriteFileBytes;

std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  // readlink adds no terminating zero, so the string is built from the returned length. A path
  // that is missing or is no link makes it return -1, which becomes "".
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

mode_t NodeType(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, where stat would follow it; a link replaced by a regular file
  // is therefore noticed. A missing path gives 0.
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & S_IFMT;
}

// Replaces path's contents by text through a ReplacingFile; the Begin and Commit results.
std::pair<int, int> Replace(const std::string& path, std::string_view text) {
  ReplacingFile file;
  const int begun = file.Begin(path);
  // Commit is skipped after a failed Begin, so {0, 0} means refused at opening and {1, 0} means
  // refused at writing.
  const int committed = begun ? file.Commit(text) : 0;
  return {begun, committed};
}

TEST(ReplacingFileTest, SymbolicLinkIsWrittenThroughAndStaysALink) {
  TempDir dir;
  const std::string here = dir.path() + "here/";
  const std::string there = dir.path() + "there/";
  ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(there.c_str(), 0700), 0);
  WriteFileBytes(there + "LIST.NOM", "old contents\r\n");
  // chmod ignores the umask, so the mode is exactly 0640. A fresh file would usually get 0644, or
  // 0600 from mkstemp, and the check below would tell.
  ASSERT_EQ(chmod((there + "LIST.NOM").c_str(), 0640), 0);
  // A relative link text is resolved from the link's own directory, here/, and not from the
  // working directory.
  ASSERT_EQ(symlink("../there/LIST.NOM", (here + "link.nom").c_str()), 0);
  ASSERT_EQ(symlink("link.nom", (here + "link-to-link.nom").c_str()), 0);

  for (const char* name : {"link.nom", "link-to-link.nom"}) {
    SCOPED_TRACE(name);
    // The text contains the name, so the second round cannot pass on what the first one wrote.
    const std::string text = std::string("written through ") + name + "\r\n";
    EXPECT_EQ(Replace(here + name, text), std::make_pair(1, 1));
    EXPECT_EQ(ReadWholeFile(there + "LIST.NOM"), text);
    EXPECT_EQ(NodeType(there + "LIST.NOM"), static_cast<mode_t>(S_IFREG));
    struct stat info {};
    ASSERT_EQ(stat((there + "LIST.NOM").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the target keeps its mode";
  }
  EXPECT_EQ(LinkTarget(here + "link.nom"), "../there/LIST.NOM");
  EXPECT_EQ(LinkTarget(here + "link-to-link.nom"), "link.nom");
  // In byte order '-' (0x2D) comes before '.' (0x2E), hence the longer name first.
  EXPECT_EQ(DirectoryNames(here), (std::vector<std::string>{"link-to-link.nom", "link.nom"}));
  EXPECT_EQ(DirectoryNames(there), std::vector<std::string>{"LIST.NOM"}) << "no temporary left";
}

TEST(ReplacingFileTest, FailedWriteThroughALinkKeepsTheTarget) {
  TempDir dir;
  WriteFileBytes(dir.path() + "LIST.NOM", "old\r\n");
  ASSERT_EQ(symlink("LIST.NOM", (dir.path() + "link.nom").c_str()), 0);
  {
    // The old contents are exactly 5 bytes and the new text is 29, so Commit fails while Begin
    // succeeds. The inner block lifts the limit before the checks read and report.
    testing::ScopedFileSizeLimit limit(5);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(Replace(dir.path() + "link.nom", "a text longer than five bytes"),
              std::make_pair(1, 0));
  }
  EXPECT_EQ(ReadWholeFile(dir.path() + "LIST.NOM"), "old\r\n");
  EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"LIST.NOM", "link.nom"}));
}

// A name holding anything but a regular file (or a link to one) is left as it is: Begin takes
// it, Commit refuses it, nothing is created beside it, and a FIFO is never opened.
TEST(ReplacingFileTest, NodesOtherThanRegularFilesAreRefusedAndLeftAlone) {
  TempDir dir;
  ScopedFifo fifo(dir.path() + "fifo.nom");
  ASSERT_TRUE(fifo.made());
  ASSERT_EQ(symlink("fifo.nom", (dir.path() + "to-fifo.nom").c_str()), 0);
  // Writing through this link would create absent.nom, which the listing at the end would show.
  ASSERT_EQ(symlink("absent.nom", (dir.path() + "dangling.nom").c_str()), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.path() + "socket.nom";
  // strcpy checks no length, and sun_path is a short fixed array that a long temporary directory
  // could exceed.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // bind is what creates the socket's node in the directory.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::vector<std::string> refused = {"fifo.nom", "to-fifo.nom", "dangling.nom", "socket.nom"};
  // A device node of its own (the system's are never risked), where this process may make one.
  if (mknod((dir.path() + "null.nom").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    refused.push_back("null.nom");
  }
  // Taken after all the nodes are made, so that it can be compared with the final listing.
  const std::vector<std::string> before = DirectoryNames(dir.path());

  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    const std::string path = dir.path() + name;
    const mode_t type = NodeType(path);
    // Starts as {0, 0}, which differs from the expected {1, 0}, so a call that stored nothing is
    // noticed.
    std::pair<int, int> result;
    EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { result = Replace(path, "numbers\r\n"); }))
        << "held by the FIFO";
    EXPECT_EQ(result, std::make_pair(1, 0));
    EXPECT_EQ(NodeType(path), type) << "the node is not replaced";
  }
  EXPECT_EQ(LinkTarget(dir.path() + "to-fifo.nom"), "fifo.nom");
  EXPECT_EQ(DirectoryNames(dir.path()), before) << "nothing created, nothing removed";
  close(sock);

  // A directory cannot be opened for output at all, as before.
  EXPECT_EQ(Replace(dir.path(), "numbers\r\n").first, 0);
}

TEST(WriteNumberFileTest, FifoOrDanglingLinkGivesTheOutputErrorAndALinkIsWrittenThrough) {
  struct Case {
    const char* name;
    bool written;
  } cases[] = {{"FIFO.NOM", false}, {"DANGLING.NOM", false}, {"LINK.NOM", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IoFixture io(NumberedReferences(5));
    ASSERT_TRUE(io.in_work_dir());
    ScopedFifo fifo(io.work_dir() + "FIFO.NOM");
    ASSERT_TRUE(fifo.made());
    ASSERT_EQ(symlink("GONE.NOM", "DANGLING.NOM"), 0);
    WriteFileBytes("REAL.NOM", " 0\r\n");
    ASSERT_EQ(symlink("REAL.NOM", "LINK.NOM"), 0);
    io.Fill({3, 2});
    io.TypeLine(c.name);
    // The question about indexes is answered even for names that will be refused, because the
    // refusal comes at Commit, after the dialogue.
    io.Type("n");
    io.Pause();

    EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { WriteNumberFile(io.session()); }));

    EXPECT_EQ(io.Shown(" Output error! "), !c.written);
    EXPECT_EQ(io.Shown(" Output finished! Continue.."), c.written);
    EXPECT_FALSE(io.Shown("Can't open output file!"));
    // The buffer {3, 2} gives the count line " 2" and two fields of twelve characters; a refused
    // name leaves REAL.NOM with its count of 0.
    EXPECT_EQ(ReadWholeFile("REAL.NOM"), c.written ? " 2\r\n3           2           \r\n" : " 0\r\n");
    EXPECT_EQ(NodeType("FIFO.NOM"), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(LinkTarget("LINK.NOM"), "REAL.NOM");
    EXPECT_EQ(DirectoryNames(io.work_dir()),
              (std::vector<std::string>{"DANGLING.NOM", "FIFO.NOM", "LINK.NOM", "REAL.NOM"}));
  }
}

}  // namespace
}  // namespace velmorandet
