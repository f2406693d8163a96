#include "check/check_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "bank/bank.h"
#include "bank/bank_check.h"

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
  bool help = false;
  bool version = false;
};

// False with *error set on a bad command line.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* line, std::string* error) {
  for (const std::string& arg : args) {
    if (arg == "--quiet" || arg == "-q") {
      line->quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      line->help = true;
    } else if (arg == "--version") {
      line->version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      *error = "unknown option " + arg;
      return false;
    } else if (!line->bank.empty()) {
      *error = "more than one bank given";
      return false;
    } else {
      line->bank = arg;
    }
  }
  if (line->bank.empty() && !line->help && !line->version) {
    *error = "no bank directory given";
    return false;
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
  std::string error;
  if (!ParseCommandLine(args, &line, &error)) {
    std::fprintf(err, "%s: %s\n%s", kProgram, error.c_str(), kUsage);
    return kCheckUnreadable;
  }
  if (line.help) {
    std::fputs(kUsage, out);
    return kCheckSound;
  }
  if (line.version) {
    std::fprintf(out, "%s %s\n", kProgram, VELMORANDET_VERSION);
    return kCheckSound;
  }
  Bank bank;
  bank.search.candidates = {line.bank.back() == '/' ? line.bank : line.bank + "/"};
  bank.search.setting_note = "given on the command line";
  const long problems = CheckBank(bank, [&](const BankProblem& problem) {
    if (!line.quiet) std::fprintf(out, "%s\n", FormatProblem(problem).c_str());
  });
  if (problems < 0) {
    std::fprintf(err, "%s: %s: %s\n", kProgram, line.bank.c_str(), NoBankReason(line.bank).c_str());
    return kCheckUnreadable;
  }
  if (!line.quiet) {
    std::fprintf(out, "%s: %s\n", line.bank.c_str(),
                 problems == 0 ? "sound" : Plural(problems, "problem").c_str());
  }
  return problems == 0 ? kCheckSound : kCheckProblems;
}

}  // namespace velmorandet
