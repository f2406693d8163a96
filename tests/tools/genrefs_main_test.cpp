// The velmorandet-genrefs command: its command line, its determinism and its write errors.
#include <filesystem>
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

ProgramRun Genrefs(const std::vector<std::string>& args, const std::string& stdout_path = "") {
  TempDir dir;
  return RunProgram(BuiltProgram("velmorandet-genrefs"), args, dir.path(), "", stdout_path);
}

int CountReferences(const std::string& text) {
  int count = 0;
  for (std::size_t at = 0; (at = text.find("//\n", at)) != std::string::npos; at += 3) {
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}

TEST(GenrefsTest, BadCommandLinesExitTwoWithAMessageAndTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "velmorandet-genrefs: no count given"},
      {{"many"}, "velmorandet-genrefs: bad count many"},
      {{"100000001"}, "velmorandet-genrefs: bad count 100000001"},
      {{"99999999999999999999999"}, "velmorandet-genrefs: bad count 99999999999999999999999"},
      {{"-5"}, "velmorandet-genrefs: unexpected argument -5"},
      {{"3", "4"}, "velmorandet-genrefs: unexpected argument 4"},
      {{"3", "--seed"}, "velmorandet-genrefs: --seed needs a number"},
      {{"3", "--seed", "x1"}, "velmorandet-genrefs: bad seed x1"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Genrefs(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    EXPECT_NE(run.err.find("usage: velmorandet-genrefs COUNT [--seed N]"), std::string::npos);
    EXPECT_EQ(run.out, "");
  }
}

TEST(GenrefsTest, SameSeedSameReferencesAndEarlierReferencesDoNotDependOnTheCount) {
  const ProgramRun twenty = Genrefs({"20", "--seed", "42"});
  ASSERT_EQ(twenty.status, 0) << twenty.err;
  EXPECT_EQ(CountReferences(twenty.out), 20);
  EXPECT_EQ(Genrefs({"--seed", "42", "20"}).out, twenty.out);
  const ProgramRun five = Genrefs({"5", "--seed", "42"});
  EXPECT_EQ(CountReferences(five.out), 5);
  EXPECT_TRUE(twenty.out.starts_with(five.out));
  EXPECT_NE(Genrefs({"20", "--seed", "43"}).out, twenty.out);
  EXPECT_EQ(Genrefs({"20"}).out, Genrefs({"20", "--seed", "1"}).out);  // seed 1 by default
  const ProgramRun none = Genrefs({"0"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST(GenrefsTest, HelpGoesToStandardOutput) {
  const ProgramRun run = Genrefs({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("usage: velmorandet-genrefs COUNT [--seed N]\n")) << run.out;
}

TEST(GenrefsTest, WriteErrorExitsTwo) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to write to";
  const ProgramRun run = Genrefs({"5000"}, "/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("velmorandet-genrefs: write error: ")) << run.err;
}

}  // namespace
}  // namespace velmorandet
