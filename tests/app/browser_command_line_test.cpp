// The browser's command line: no arguments runs the program, --help and --version answer and
// exit 0, anything else is refused with the usage on standard error and status 2.
#include "app/browser_command_line.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/scoped_environment.h"

namespace velmorandet {
namespace {

using testing::ScopedEnvironment;

// The text written to a temporary file.
std::string Contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

struct Answer {
  int status = 0;
  std::string out;
  std::string err;
};

Answer Answered(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"velmorandet"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answer answer;
  answer.status = AnswerCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  answer.out = Contents(out);
  answer.err = Contents(err);
  std::fclose(out);
  std::fclose(err);
  return answer;
}

const std::string kUsageStart = "Usage: velmorandet [--help | --version]\n";

TEST(CommandLineTest, WithoutArgumentsTheProgramRunsAndNothingIsPrinted) {
  const Answer answer = Answered({});
  EXPECT_EQ(answer.status, kRunProgram);
  EXPECT_EQ(answer.out, "");
  EXPECT_EQ(answer.err, "");
}

TEST(CommandLineTest, VersionAndHelpAnswerOnStandardOutputWithStatusZero) {
  const Answer version = Answered({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("velmorandet ") + VELMORANDET_VERSION + "\n");
  EXPECT_EQ(version.err, "");

  const Answer help = Answered({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(kUsageStart, 0), 0u) << help.out;
  for (const char* setting : {"VELMORANDET_BANK", "VELMORANDET_ADMIN_CONF", "JOUDIC.BAN"}) {
    EXPECT_NE(help.out.find(setting), std::string::npos) << setting;
  }
  EXPECT_EQ(help.err, "");
}

TEST(CommandLineTest, AnyOtherArgumentIsRefusedWithTheUsageOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::string unexpected;
  };
  const std::vector<Case> cases = {
      {{"-h"}, "-h"},
      {{"bank"}, "bank"},
      {{""}, ""},
      {{"--help", "more"}, "more"},
      {{"--version", "--help"}, "--help"},
      {{"VIZAZERI", "--help"}, "VIZAZERI"},
  };
  for (const Case& c : cases) {
    const Answer answer = Answered(c.args);
    EXPECT_EQ(answer.status, kBadCommandLine) << c.unexpected;
    EXPECT_EQ(answer.out, "") << c.unexpected;
    EXPECT_EQ(answer.err.rfind("velmorandet: unexpected argument '" + c.unexpected + "'\n" +
                                   kUsageStart,
                               0),
              0u)
        << answer.err;
  }
}

TEST(CommandLineTest, UsageNamesThePlacesSearchedInOrder) {
  {
    ScopedEnvironment bank("VELMORANDET_BANK", nullptr);
    ScopedEnvironment home("HOME", "/home/reader");
    const std::string usage = Answered({"--help"}).out;
    const std::size_t here = usage.find("\n  ./VIZAZERI/\n");
    const std::size_t in_home = usage.find("\n  /home/reader/VIZAZERI/\n");
    ASSERT_NE(here, std::string::npos) << usage;
    EXPECT_GT(in_home, here) << usage;
    EXPECT_NE(in_home, std::string::npos) << usage;
    EXPECT_NE(usage.find("(VELMORANDET_BANK is not set)"), std::string::npos) << usage;
  }
  ScopedEnvironment bank("VELMORANDET_BANK", "/data/refs");
  const std::string usage = Answered({"--help"}).out;
  EXPECT_NE(usage.find(":\n  /data/refs/\n(VELMORANDET_BANK=/data/refs)\n"), std::string::npos)
      << usage;
  EXPECT_EQ(usage.find("./VIZAZERI/"), std::string::npos) << usage;
}

TEST(CommandLineTest, UsageFitsEightyColumns) {
  BankSearch search;
  search.candidates = {"./VIZAZERI/", "/usr/share/velmorandet/VIZAZERI/"};
  search.setting_note = "VELMORANDET_BANK is not set";
  std::istringstream usage(BrowserUsage(search, "/home/reader/.config/velmorandet/admin.conf"));
  for (std::string line; std::getline(usage, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace velmorandet
