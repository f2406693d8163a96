// The answers every companion program gives before it starts its work: a bad command line (the
// message, then the usage, on standard error; exit status 2), --help (the usage on standard
// output; 0) and --version ("<program> <version>"; 0).
#pragma once

#include <cstdio>
#include <string>
#include <utility>

namespace velmorandet {

inline constexpr int kCommandLineAccepted = -1;
inline constexpr int kCommandLineExitFailure = 2;

struct CommandLineAnswer {
  bool parsed = false;  // false: error holds the message
  std::string error;
  bool help = false;
  bool version = false;
};

// For a command-line parser that stops at the first fault: sets *error and returns false.
inline bool Refuse(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

// The exit status the program ends with now, or kCommandLineAccepted when it goes on.
inline int AnswerCommandLine(const char* program, const char* usage,
                             const CommandLineAnswer& answer) {
  if (!answer.parsed) {
    std::fprintf(stderr, "%s: %s\n%s", program, answer.error.c_str(), usage);
    return kCommandLineExitFailure;
  }
  if (answer.help) {
    std::printf("%s", usage);
    return 0;
  }
  if (answer.version) {
    std::printf("%s %s\n", program, VELMORANDET_VERSION);
    return 0;
  }
  return kCommandLineAccepted;
}

}  // namespace velmorandet
