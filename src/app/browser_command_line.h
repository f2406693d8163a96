// The browser's command line. The program runs without arguments; it answers only --help (the
// usage: the settings it reads and where it looks for the bank) and --version, and refuses
// anything else, all before the terminal is touched.
#pragma once

#include <cstdio>
#include <string>

#include "bank/bank.h"

namespace velmorandet {

inline constexpr int kRunProgram = -1;      // no arguments: start the browser
inline constexpr int kBadCommandLine = 2;   // the exit status of any other command line

// kRunProgram when argv holds no arguments. Otherwise prints and returns the exit status: 0
// after "--help" (the usage on out) or "--version" ("velmorandet VERSION" on out),
// kBadCommandLine after anything else (a line naming the first unexpected argument, then the
// usage, on err).
int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// The usage text, naming the places of search (the directories, in order, that it will try).
std::string BrowserUsage(const BankSearch& search, const std::string& admin_config_path);

}  // namespace velmorandet
