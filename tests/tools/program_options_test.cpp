// Every installed program answers --help and --version with status 0 on standard output, and
// refuses an unknown option with its usage on standard error and status 2.
#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/fixture_bank.h"
#include "tools/program_runner.h"

namespace velmorandet {
namespace {

using testing::BuiltProgram;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDir;

// VELMORANDET_PROGRAMS: the programs that `make install` installs, separated by ','.
std::vector<std::string> Programs() {
  std::vector<std::string> names;
  std::string list = VELMORANDET_PROGRAMS;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find(',', at), list.size());
    if (end > at) names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

ProgramRun RunWith(const std::string& program, const std::string& arg) {
  TempDir dir;
  return RunProgram(BuiltProgram(program), {arg}, dir.path());
}

TEST(ProgramOptionsTest, EveryProgramIsKnown) {
  const std::vector<std::string> programs = Programs();
  for (const char* name : {"velmorandet", "velmorandet-mkbank", "velmorandet-genrefs",
                           "velmorandet-passwd"}) {
    EXPECT_NE(std::find(programs.begin(), programs.end(), name), programs.end()) << name;
  }
}

TEST(ProgramOptionsTest, VersionIsTheNameAndTheProjectVersion) {
  for (const std::string& program : Programs()) {
    const ProgramRun run = RunWith(program, "--version");
    EXPECT_EQ(run.status, 0) << program;
    EXPECT_EQ(run.out, program + " " + VELMORANDET_VERSION + "\n");
    EXPECT_EQ(run.err, "") << program;
  }
}

TEST(ProgramOptionsTest, HelpPrintsTheUsageOnStandardOutput) {
  for (const std::string& program : Programs()) {
    const ProgramRun run = RunWith(program, "--help");
    EXPECT_EQ(run.status, 0) << program;
    EXPECT_NE(run.out.find("sage: " + program + " "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "") << program;
  }
}

TEST(ProgramOptionsTest, AnUnknownOptionPrintsTheUsageOnStandardErrorWithStatusTwo) {
  for (const std::string& program : Programs()) {
    const ProgramRun run = RunWith(program, "--no-such-option");
    EXPECT_EQ(run.status, 2) << program;
    EXPECT_EQ(run.out, "") << program;
    EXPECT_NE(run.err.find("sage: " + program + " "), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace velmorandet
