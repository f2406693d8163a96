// The command interpreter that DOS_SHELL hands the terminal to. The real one runs the user's
// interactive shell ($SHELL, /bin/sh when unset) as a child process without a command string, in
// a process group of its own in the terminal's foreground, and waits for it; tests put a fake in
// its place so that no real shell starts. When SIGTERM or SIGHUP ends the program meanwhile, the
// shell and every job it started (in whatever process group) are sent SIGHUP, the shell's group
// SIGKILL after half a second, and the terminal is given back its modes from before the shell,
// before the signal takes its course. When the terminal's hang-up ends the shell first, its jobs
// get the hang-up as well. A job started with nohup stays, as it would in the user's own shell.
#pragma once

#include <string_view>

namespace velmorandet {

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs the interpreter on the terminal (already handed over) until it ends, greeting written
  // first as plain output. Returns its exit status, or -1 when it could not be started.
  virtual int Run(std::string_view greeting) = 0;
};

class InteractiveShell : public CommandInterpreter {
 public:
  int Run(std::string_view greeting) override;
};

}  // namespace velmorandet
