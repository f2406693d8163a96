#include "check/check_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "bank/bank.h"
#include "bank/bank_check.h"
#include "common/command_line_answer.h"

namespace velmorandet {
namespace {

constexpr const char* kProgram = "velmorandet-check";

constexpr const char* kUsage =
    "usage: velmorandet-check BANK [--quiet]\n"
    "  BANK       the bank directory to check (the one holding JOUDIC.BAN)\n"
    "  --quiet    print nothing; the exit status tells: 0 sound, 1 problems, 2 unreadable\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

struct CommandLine {
  std::string bank;
  bool quiet = false;
  CommandLineAnswer answer;
};

bool Refuse(CommandLine* line, std::string message) {
  line->answer.error = std::move(message);
  return false;
}

// False with line->answer.error set on a bad command line.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* line) {
  for (const std::string& arg : args) {
    if (arg == "--quiet" || arg == "-q") {
      line->quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      line->answer.help = true;
    } else if (arg == "--version") {
      line->answer.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Refuse(line, "unknown option " + arg);
    } else if (!line->bank.empty()) {
      return Refuse(line, "more than one bank given");
    } else {
      line->bank = arg;
    }
  }
  if (line->bank.empty() && !line->answer.help && !line->answer.version) {
    return Refuse(line, "no bank directory given");
  }
  return true;
}

// Why dir holds no readable bank.
std::string NoBankReason(const std::string& dir) {
  struct stat info;
  if (stat(dir.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "not a directory";
  return "no readable JOUDIC.BAN there: not a bank";
}

std::string Plural(long n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  CommandLine line;
  line.answer.parsed = ParseCommandLine(args, &line);
  const int answered = AnswerCommandLine(kProgram, kUsage, line.answer);
  if (answered != kCommandLineAccepted) return answered;
  const std::string dir = LocateBank(SearchOfDirectory(line.bank, "given on the command line"));
  if (dir.empty()) {
    std::fprintf(err, "%s: %s: %s\n", kProgram, line.bank.c_str(), NoBankReason(line.bank).c_str());
    return kCheckUnreadable;
  }
  std::string error;
  const std::unique_ptr<Bank> bank = Bank::Open(dir, &error);
  if (bank == nullptr) {
    std::fprintf(err, "%s: %s\n", kProgram, error.c_str());
    return kCheckUnreadable;
  }
  const long problems = CheckBank(*bank, [&](const BankProblem& problem) {
    if (!line.quiet) std::fprintf(out, "%s\n", FormatProblem(problem).c_str());
  });
  if (!line.quiet) {
    std::fprintf(out, "%s: %s\n", line.bank.c_str(),
                 problems == 0 ? "sound" : Plural(problems, "problem").c_str());
  }
  return problems == 0 ? kCheckSound : kCheckProblems;
}

}  // namespace velmorandet
