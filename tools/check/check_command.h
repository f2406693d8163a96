// velmorandet-check: verifies the structure of a bank directory and lists its problems.
//
//   velmorandet-check BANK [--quiet]
//
// Each problem is one line on standard output, "file: record N: what is wrong", followed by a
// summary line; --quiet prints nothing and leaves the answer to the exit status: 0 when the bank
// is sound, 1 when it has problems, 2 when it cannot be read (no bank in BANK) or on a bad command
// line, with the reason on standard error.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmorandet {

inline constexpr int kCheckSound = 0;
inline constexpr int kCheckProblems = 1;
inline constexpr int kCheckUnreadable = 2;

// Runs the command with args (argv without the program name), writing the problems and the
// reason for status 2 to out and err; the answers to --help, --version and a bad command line go
// to standard output and standard error (command_line.h).
int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace velmorandet
