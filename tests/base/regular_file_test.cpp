#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "bank/bank.h"
#include "bank/field_kind.h"
#include "bank/mapped_file.h"
#include "gtest/gtest.h"
#include "support/fifo_guard.h"
#include "support/fixture_bank.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::kFifoLimit;
using testing::RawBank;
using testing::RecordFile;
using testing::ScopedFifo;

// The first bytes read through fd, or "" when none can be read.
std::string ReadSome(int fd) {
  char bytes[16];
  const ssize_t n = read(fd, bytes, sizeof bytes);
  return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : "";
}

TEST(OpenRegularFileTest, OnlyRegularFilesOpenAndNothingWaits) {
  RawBank raw;
  raw.Write("plain.ban", testing::CodeOf("plain bytes"));
  ScopedFifo fifo(raw.dir() + "fifo.ban");
  ASSERT_TRUE(fifo.made());
  ASSERT_EQ(symlink("plain.ban", (raw.dir() + "to-plain").c_str()), 0);
  ASSERT_EQ(symlink("fifo.ban", (raw.dir() + "to-fifo").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (raw.dir() + "to-device").c_str()), 0);

  struct Case {
    std::string path;
    int error;  // 0 when the file opens
  } cases[] = {
      {raw.dir() + "plain.ban", 0},
      {raw.dir() + "to-plain", 0},
      {raw.dir() + "fifo.ban", EINVAL},
      {raw.dir() + "to-fifo", EINVAL},
      {"/dev/null", EINVAL},
      {raw.dir() + "to-device", EINVAL},
      {raw.dir(), EINVAL},
      {raw.dir() + "absent.ban", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int fd = -1;
    int error = 0;
    EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] {
      fd = OpenRegularFile(c.path);
      error = fd < 0 ? errno : 0;
    })) << "held in open()";
    EXPECT_EQ(error, c.error);
    if (fd < 0) continue;
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor blocks as usual";
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(ReadSome(fd), "plain bytes");
    close(fd);
  }
}

TEST(OpenRegularFileTest, ForWritingAnAbsentFileIsMadeAndAFifoIsRefused) {
  RawBank raw;
  ScopedFifo fifo(raw.dir() + "BANK1.MAP");
  ASSERT_TRUE(fifo.made());
  const std::string made = raw.dir() + "new.map";

  int fd = OpenRegularFile(made, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "map", 3), 3);
  close(fd);
  EXPECT_EQ(testing::ReadWholeFile(made), "map");
  EXPECT_EQ(OpenRegularFile(raw.dir() + "absent.map", O_RDWR), -1) << "no O_CREAT, no file";

  int error = 0;
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] {
    fd = OpenRegularFile(fifo.path(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    error = errno;
  })) << "held in open()";
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(error, EINVAL);
}

TEST(OpenRegularFileTest, StreamReadsARegularFileAndRefusesAFifo) {
  RawBank raw;
  raw.Write("LIST.NOM", testing::CodeOf(" 1\r\n2\r\n"));
  ScopedFifo fifo(raw.dir() + "FIFO.NOM");
  ASSERT_TRUE(fifo.made());

  std::FILE* file = OpenRegularFileStream(raw.dir() + "LIST.NOM");
  ASSERT_NE(file, nullptr);
  char line[8] = {};
  EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, " 1\r\n");
  std::fclose(file);

  std::FILE* held = nullptr;
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { held = OpenRegularFileStream(fifo.path()); }));
  EXPECT_EQ(held, nullptr);
  if (held != nullptr) std::fclose(held);
}

TEST(OpenRegularFileTest, FifoInPlaceOfABankFileIsAnAbsentFile) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("so_rl0.ban", RecordFile({0}));
  ScopedFifo fifo(raw.dir() + "ind0.ban");
  ASSERT_TRUE(fifo.made());

  bool mapped = true;
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] {
    mapped = MappedFile::Open(fifo.path()).file != nullptr;
  })) << "MappedFile::Open held";
  EXPECT_FALSE(mapped);

  TestBank bank;
  bool opened = false;
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { opened = bank.Open(raw.dir()); }))
      << "the bank's opening held";
  EXPECT_TRUE(opened);
  EXPECT_FALSE(bank.bank().FieldPresent(kIndexNames)) << "the FIFO is no index table";
  EXPECT_TRUE(bank.bank().FieldPresent(kJournalReferences));
  EXPECT_TRUE(bank.bank().ListedButUnreadable("IND0.BAN"));
}

}  // namespace
}  // namespace velmorandet
