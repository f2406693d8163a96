// The velmorandet-check command: its exit statuses, its output with and without --quiet, and its
// command line.
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/fixture_bank.h"
#include "tools/program_runner.h"

namespace velmorandet {
namespace {

using testing::BuiltProgram;
using testing::FixtureBank;
using testing::MakeReference;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDir;

ProgramRun Check(const std::vector<std::string>& args) {
  TempDir work;
  return RunProgram(BuiltProgram("velmorandet-check"), args, work.path());
}

std::vector<SourceReference> TwoReferences() {
  return {MakeReference("SMITH90", {"Smith J."}, "Alpha", "J. Mol. Biol. 1:2(1990)"),
          MakeReference("KAY91", {"Kay B."}, "Beta")};
}

// Cuts the last 8 bytes off the file at path.
void CutEightBytes(const std::string& path) {
  const std::string bytes = testing::ReadWholeFile(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 8);
}

TEST(CheckMainTest, ASoundBankExitsZeroWithItsSummary) {
  FixtureBank bank(TwoReferences());
  const ProgramRun run = Check({bank.dir()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, bank.dir() + ": sound\n");
  EXPECT_EQ(run.err, "");
}

TEST(CheckMainTest, ADamagedBankExitsOneListingEachProblem) {
  FixtureBank bank(TwoReferences());
  CutEightBytes(bank.dir() + "ti_rt.ban");
  const ProgramRun run = Check({bank.dir()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "ti_rt.ban: EndRecord 4 is past the end of the file (it holds records 1 to 2)\n"
            "ti_rt2.ban: record 3: TextPointer 3 is outside ti_rt.ban (EndRecord 4)\n"
            "ti_rt0.ban: record 3: TextPointer 3 is outside ti_rt.ban (EndRecord 4)\n"
            "1ti_rt.rev: record 4: the run of object 3 \"\" names reference 3, which does not "
            "hold it in ti_rt0.ban\n" +
                bank.dir() + ": 4 problems\n");
  EXPECT_EQ(run.err, "");
}

TEST(CheckMainTest, QuietGivesTheStatusAlone) {
  FixtureBank bank(TwoReferences());
  EXPECT_EQ(Check({"--quiet", bank.dir()}).out, "");
  CutEightBytes(bank.dir() + "ti_rt.ban");
  const ProgramRun run = Check({bank.dir(), "--quiet"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(CheckMainTest, WhatIsNoBankExitsTwoSayingWhy) {
  TempDir empty;
  std::ofstream(empty.path() + "file") << "x";
  struct Case {
    std::string dir;
    std::string reason;
  } cases[] = {
      {empty.path(), "no readable JOUDIC.BAN there: not a bank"},
      {empty.path() + "absent", "No such file or directory"},
      {empty.path() + "file", "not a directory"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Check({"--quiet", c.dir});
    EXPECT_EQ(run.status, 2) << c.dir;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmorandet-check: " + c.dir + ": " + c.reason + "\n");
  }
}

TEST(CheckMainTest, CommandLine) {
  EXPECT_EQ(Check({"--version"}).out, "velmorandet-check " VELMORANDET_VERSION "\n");
  const ProgramRun help = Check({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: velmorandet-check BANK [--quiet]\n", 0), 0u) << help.out;
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{}, "velmorandet-check: no bank directory given"},
      {{"--colour", "x"}, "velmorandet-check: unknown option --colour"},
      {{"a", "b"}, "velmorandet-check: more than one bank given"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Check(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
    EXPECT_NE(run.err.find("usage: velmorandet-check"), std::string::npos);
  }
}

}  // namespace
}  // namespace velmorandet
