#include "app/command_interpreter.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmorandet {
namespace {

const char* ShellPath() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

// While the child runs the parent ignores the terminal's interrupt keys, as system(3) does; the
// previous actions come back on destruction.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~InterruptsIgnored() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

[[noreturn]] void ExecShell(const char* shell) {
  for (const int signal_number : {SIGINT, SIGQUIT, SIGPIPE}) std::signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execl(shell, shell, static_cast<char*>(nullptr));
  std::fprintf(stderr, "velmorandet: cannot start %s: %s\n", shell, std::strerror(errno));
  _exit(127);
}

// The greeting in the shell window's colours, green on black, where the output is a terminal.
void WriteGreeting(std::string_view greeting) {
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  if (terminal) std::fputs("\033[0;32;40m", stdout);
  std::fwrite(greeting.data(), 1, greeting.size(), stdout);
  if (terminal) std::fputs("\033[0m", stdout);
  std::fflush(stdout);
}

}  // namespace

int InteractiveShell::Run(std::string_view greeting) {
  const char* shell = ShellPath();
  WriteGreeting(greeting);
  InterruptsIgnored ignored;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) ExecShell(shell);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velmorandet
