// The move of a finished bank into the place of the former one on a file system without an atomic
// exchange, where renames fail: the former bank is never lost. This program has rename and
// renameat2 of its own, in front of the C library's, so it is a test program apart.
#include "mkbank/bank_directory.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "support/fixture_bank.h"
#include "support/work_dir.h"

namespace {

// The renames (counted from 1) that fail with EIO; every other one is done.
std::set<int> failing_renames;
int renames_made = 0;

}  // namespace

// No atomic exchange and no rename without replacing: the build falls back to two renames.
extern "C" int renameat2(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

extern "C" int rename(const char* from, const char* to) {
  if (failing_renames.count(++renames_made) != 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace velmorandet {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteFileBytes;

class BankDirectoryFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bank_ = work_.path() + "VIZAZERI";
    std::filesystem::create_directory(bank_);
    WriteFileBytes(bank_ + "/joudic.ban", "former bank");
  }
  void TearDown() override { failing_renames.clear(); }

  // Builds into the bank's place with the renames given failing; true when the new bank is in.
  bool Build(std::set<int> failing, std::string* error) {
    BankTarget target;
    TemporaryBankDirectory build;
    if (!CheckBankTarget(bank_, true, {}, &target, error) || !build.Create(target, error)) {
      ADD_FAILURE() << *error;
      return false;
    }
    WriteFileBytes(build.path() + "/joudic.ban", "new bank");
    renames_made = 0;
    failing_renames = std::move(failing);
    const bool placed = build.MoveIntoPlace(error);
    failing_renames.clear();
    return placed;
  }

  // The bank directories beside the bank's place (temporary ones included) and what their
  // joudic.ban holds.
  std::set<std::string> Banks() const {
    std::set<std::string> banks;
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
      const std::string file = entry.path().string() + "/joudic.ban";
      if (std::filesystem::exists(file)) banks.insert(ReadWholeFile(file));
    }
    return banks;
  }

  TempDir work_;
  std::string bank_;
};

TEST_F(BankDirectoryFaultTest, WithoutAnExchangeTheNewBankTakesThePlace) {
  std::string error;
  ASSERT_TRUE(Build({}, &error)) << error;
  EXPECT_EQ(ReadWholeFile(bank_ + "/joudic.ban"), "new bank");
  EXPECT_EQ(Banks(), std::set<std::string>{"new bank"});
}

// Rename 1 moves the former bank aside, 2 the new one into its place, 3 the former one back.
TEST_F(BankDirectoryFaultTest, TheFormerBankComesBackWhenTheNewOneCannotTakeItsPlace) {
  std::string error;
  EXPECT_FALSE(Build({2}, &error));
  EXPECT_EQ(error, bank_ + ": Input/output error");
  EXPECT_EQ(ReadWholeFile(bank_ + "/joudic.ban"), "former bank");
  EXPECT_EQ(Banks(), std::set<std::string>{"former bank"});
}

TEST_F(BankDirectoryFaultTest, TheFormerBankIsKeptAndNamedWhenItCannotComeBack) {
  std::string error;
  EXPECT_FALSE(Build({2, 3}, &error));
  EXPECT_FALSE(std::filesystem::exists(bank_));
  EXPECT_EQ(Banks(), std::set<std::string>{"former bank"});
  const std::string kept =
      "the former bank could not be moved back (Input/output error) and is in ";
  const std::size_t at = error.find(kept);
  ASSERT_NE(at, std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(error.substr(at + kept.size()) + "/joudic.ban"), "former bank");
}

}  // namespace
}  // namespace velmorandet
