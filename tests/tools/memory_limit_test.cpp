// The programs under a limit on their memory (ulimit -v), from too little to start at all to
// enough: wherever the memory runs out, each gives the answer it gives without a limit, or ends
// with status 2 and a line that says what failed (never an abort, never a silent status 2, never
// another answer).
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/directory_names.h"
#include "support/fixture_bank.h"
#include "tools/program_runner.h"

namespace velmorandet {
namespace {

using testing::BuiltProgram;
using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::RunProgram;
using testing::ShellQuoted;
using testing::TempDir;

constexpr int kFirstLimitKb = 30000;
constexpr int kLastLimitKb = 126000;
constexpr int kLimitStepKb = 6000;
// The programs that answer from a bank start under a few megabytes: finer limits below
// kFirstLimitKb, where their memory runs out.
constexpr int kFirstProgramLimitKb = 6000;
constexpr int kLowLimitStepKb = 2000;
// The builder's threads take more: limits up to where all of them start.
constexpr int kLastBuilderLimitKb = 450000;
constexpr int kBuilderLimitStepKb = 15000;
// The search needs no library of text conversions, so it starts under a far smaller limit.
constexpr int kFirstSearchLimitKb = 4000;

const std::string kDemoBank = std::string(VELMORANDET_BINARY_DIR) + "/share/velmorandet/VIZAZERI/";

struct Case {
  std::string program;
  std::vector<std::string> args;
};

ProgramRun RunLimited(const Case& c, int limit_kb, const std::string& work_dir) {
  std::vector<std::string> args = {
      "-c", "ulimit -v " + std::to_string(limit_kb) + " && exec \"$0\" \"$@\"",
      BuiltProgram(c.program)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  return RunProgram("sh", args, work_dir);
}

bool DidNotStart(const ProgramRun& run) {
  return run.status == 127 &&
         (run.err.find("error while loading shared libraries") != std::string::npos ||
          run.err.find("cannot allocate TLS data structures") != std::string::npos);
}

// Whether a program's last word names what ran out: the memory (an allocation, a mapping) or a
// thread.
bool NamesAShortage(const std::string& err) {
  for (const char* shortage :
       {": out of memory", "Cannot allocate memory", "cannot start a thread"}) {
    if (err.find(shortage) != std::string::npos) return true;
  }
  return false;
}

// Just above what the loader needs, the C++ runtime itself cannot start (it has no room for the
// memory it keeps to throw an exception, and ends the program before main): nothing the program
// does runs under such a limit, not even --version.
bool RuntimeStartsUnder(const std::string& program, int limit_kb) {
  TempDir work;
  return RunLimited({program, {"--version"}}, limit_kb, work.path()).status == 0;
}

TEST(MemoryLimitTest, EveryProgramGivesItsWholeAnswerOrSaysWhatFailed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer builds reserve more address space than any limit leaves";
#endif
  if (!std::filesystem::exists(kDemoBank + "joudic.ban")) GTEST_SKIP() << "no demo bank built";
  const std::vector<Case> cases = {
      {"velmorandet-query", {"--bank", kDemoBank, "--format", "json"}},
      {"velmorandet-query", {"--bank", kDemoBank, "--format", "lines"}},
      {"velmorandet-query", {"--bank", kDemoBank, "--abstract", "GATC", "--mismatches"}},
      {"velmorandet-export", {kDemoBank, "--to", "lines"}},
      {"velmorandet-check", {"--quiet", kDemoBank}},
  };
  int short_of_memory = 0;
  for (const Case& c : cases) {
    TempDir unlimited_dir;
    const ProgramRun unlimited = RunProgram(BuiltProgram(c.program), c.args, unlimited_dir.path());
    ASSERT_EQ(unlimited.status, 0) << c.program << ": " << unlimited.err;
    for (int limit = kFirstProgramLimitKb; limit <= kLastLimitKb;
         limit += limit < kFirstLimitKb ? kLowLimitStepKb : kLimitStepKb * 2) {
      const std::string what =
          c.program + " " + c.args.back() + " under " + std::to_string(limit) + " KB";
      TempDir work;
      const ProgramRun run = RunLimited(c, limit, work.path());
      if (DidNotStart(run) || (run.status != 0 && !RuntimeStartsUnder(c.program, limit))) continue;
      ASSERT_NE(run.status, -1) << what << ": ended by a signal; " << run.err;
      if (run.status == 2) {
        ++short_of_memory;
        EXPECT_EQ(run.err.rfind(c.program + ": ", 0), 0u) << what << ": " << run.err;
        EXPECT_TRUE(NamesAShortage(run.err)) << what << ": " << run.err;
        EXPECT_EQ(run.out, "") << what;
      } else {
        EXPECT_EQ(run.status, unlimited.status) << what << ": " << run.err;
        EXPECT_EQ(run.out, unlimited.out) << what;
      }
    }
  }
  EXPECT_GT(short_of_memory, 0) << "no limit left any program short of memory";
}

// The builder, on all its threads, out of memory or threads wherever that happens: it writes the
// bank it writes without a limit, byte for byte, or ends with status 2 and a line that says what
// failed, leaving neither a bank nor its temporary directory.
TEST(MemoryLimitTest, TheBuilderWritesTheWholeBankOrNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer builds reserve more address space than any limit leaves";
#endif
  TempDir work;
  const ProgramRun refs = RunProgram(
      "sh", {"-c", ShellQuoted(BuiltProgram("velmorandet-genrefs")) + " 3000 > refs.txt"},
      work.path());
  ASSERT_EQ(refs.status, 0) << refs.err;
  const Case build = {"velmorandet-mkbank", {"refs.txt", "-o", "bank", "--quiet"}};
  const ProgramRun unlimited = RunProgram(BuiltProgram(build.program), build.args, work.path());
  ASSERT_EQ(unlimited.status, 0) << unlimited.err;
  std::filesystem::rename(work.path() + "bank", work.path() + "unlimited");
  const std::set<std::string> bank_files = testing::DirectoryNameSet(work.path() + "unlimited");
  const std::set<std::string> before = testing::DirectoryNameSet(work.path());
  int failed = 0;
  for (int limit = kFirstLimitKb; limit <= kLastBuilderLimitKb; limit += kBuilderLimitStepKb) {
    const std::string what = "under " + std::to_string(limit) + " KB";
    const ProgramRun run = RunLimited(build, limit, work.path());
    if (DidNotStart(run)) continue;
    ASSERT_NE(run.status, -1) << what << ": ended by a signal; " << run.err;
    if (run.status == 2) {
      ++failed;
      EXPECT_EQ(run.err.rfind("velmorandet-mkbank: ", 0), 0u) << what << ": " << run.err;
      EXPECT_EQ(testing::DirectoryNameSet(work.path()), before) << what;
      continue;
    }
    ASSERT_EQ(run.status, 0) << what << ": " << run.err;
    ASSERT_EQ(testing::DirectoryNameSet(work.path() + "bank"), bank_files) << what;
    for (const std::string& name : bank_files) {
      EXPECT_EQ(ReadWholeFile(work.path() + "bank/" + name),
                ReadWholeFile(work.path() + "unlimited/" + name))
          << what << ": " << name;
    }
    std::filesystem::remove_all(work.path() + "bank");
  }
  EXPECT_GT(failed, 0) << "no limit ran the builder out of memory";
}

// A bank file that cannot be mapped is an error naming it, never an absent field: under every
// limit the abstract search gives the count it gives without one, or fails with status 2 and the
// reason (one thread, so that the limit meets the mappings rather than the threads' stacks).
TEST(MemoryLimitTest, AnAnswerUnderALimitIsTheWholeAnswerOrAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer builds reserve more address space than any limit leaves";
#endif
  if (!std::filesystem::exists(kDemoBank + "joudic.ban")) GTEST_SKIP() << "no demo bank built";
  const Case search = {"velmorandet-query", {"--bank", kDemoBank, "--abstract", "GATC", "--count"}};
  TempDir work;
  const ProgramRun whole = RunProgram(BuiltProgram(search.program), search.args, work.path());
  ASSERT_EQ(whole.status, 0) << whole.err;
  int refused = 0;
  for (int limit = kFirstSearchLimitKb; limit <= kLastLimitKb; limit += kLimitStepKb / 12) {
    std::vector<std::string> args = {
        "-c", "ulimit -v " + std::to_string(limit) + " && VELMORANDET_THREADS=1 exec \"$0\" \"$@\"",
        BuiltProgram(search.program)};
    args.insert(args.end(), search.args.begin(), search.args.end());
    const ProgramRun run = RunProgram("sh", args, work.path());
    if (DidNotStart(run) || !RuntimeStartsUnder(search.program, limit)) continue;
    const std::string what = "under " + std::to_string(limit) + " KB";
    if (run.status == 2) {
      ++refused;
      EXPECT_EQ(run.err.rfind("velmorandet-query: ", 0), 0u) << what << ": " << run.err;
      EXPECT_EQ(run.out, "") << what;
    } else {
      EXPECT_EQ(run.status, 0) << what << ": " << run.err;
      EXPECT_EQ(run.out, whole.out) << what;
    }
  }
  EXPECT_GT(refused, 0) << "no limit left the bank unmapped";
}

// Setting a password under a limit: the hash's method works in megabytes of its own, and where
// they cannot be had the program says the memory ran out (status 2, the file not made) instead of
// taking the shortage for a password it could not hash.
TEST(MemoryLimitTest, APasswordIsSetOrTheShortageNamed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer builds reserve more address space than any limit leaves";
#endif
  int short_of_memory = 0, set = 0;
  for (int limit = 6000; limit <= 60000; limit += 3000) {
    TempDir work;
    const ProgramRun run =
        RunProgram("sh",
                   {"-c",
                    "ulimit -v " + std::to_string(limit) +
                        " && VELMORANDET_ADMIN_CONF=admin.conf exec \"$0\" operator",
                    BuiltProgram("velmorandet-passwd")},
                   work.path(), "kinase\nkinase\n");
    if (DidNotStart(run)) continue;
    const std::string what = "under " + std::to_string(limit) + " KB: " + run.err;
    const bool written = std::filesystem::exists(work.path() + "admin.conf");
    if (run.status == 2) {
      ++short_of_memory;
      EXPECT_EQ(run.err, "velmorandet-passwd: out of memory\n") << what;
      EXPECT_FALSE(written) << what;
    } else {
      ASSERT_EQ(run.status, 0) << what;
      ++set;
      EXPECT_NE(ReadWholeFile(work.path() + "admin.conf").find("operator = $"), std::string::npos)
          << what;
    }
  }
  EXPECT_GT(short_of_memory, 0) << "no limit left the hash short of memory";
  EXPECT_GT(set, 0) << "no limit let the password be set";
}

}  // namespace
}  // namespace velmorandet
