// Runs one of the project's programs from the build tree in a shell, for tests of the tools'
// command lines: standard input from a text, standard output and error caught in files of a
// temporary directory, the exit status returned.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixture_bank.h"

namespace velmorandet::testing {

// The path of a program built into the build tree's bin/.
inline std::string BuiltProgram(std::string_view name) {
  return std::string(VELMORANDET_BINARY_DIR) + "/bin/" + std::string(name);
}

inline std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs program with args in work_dir (which must exist). stdout_path, when given, receives the
// standard output instead of run.out (e.g. "/dev/full").
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& work_dir, const std::string& input = "",
                             const std::string& stdout_path = "") {
  TempDir streams;
  const std::string in_path = streams.path() + "in";
  const std::string out_path = stdout_path.empty() ? streams.path() + "out" : stdout_path;
  const std::string err_path = streams.path() + "err";
  std::ofstream(in_path, std::ios::binary) << input;
  std::string command = "cd " + ShellQuoted(work_dir) + " && " + ShellQuoted(program);
  for (const std::string& arg : args) command.append(" ").append(ShellQuoted(arg));
  command += " <" + ShellQuoted(in_path) + " >" + ShellQuoted(out_path) + " 2>" +
             ShellQuoted(err_path);
  ProgramRun run;
  const int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (stdout_path.empty()) run.out = ReadWholeFile(out_path);
  run.err = ReadWholeFile(err_path);
  return run;
}

}  // namespace velmorandet::testing
