#include "app/command_interpreter.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "app/process_descendants.h"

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

constexpr int kGraceSteps = 50;  // SIGHUP's grace: 50 x 10 ms before SIGKILL
constexpr long kGraceStepNs = 10'000'000;

// The signals that end the program while the shell runs; the shell's process group is ended
// first, so that the shell does not outlive the program and read what the user types next.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};

// What the signal handler needs, set before the shell starts: the shell's process group (0 when
// none runs), the terminal's modes from before it, and the actions the handler stands in for.
std::atomic<pid_t> shell_group{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
struct termios modes_before_shell {};
bool modes_saved = false;
struct sigaction actions_before_shell[std::size(kEndingSignals)] = {};

// Gives the terminal's foreground to this program's process group. A program in the background
// may do so only with SIGTTOU blocked. Async-signal-safe.
void TakeTerminalForeground() {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The terminal's hang-up for the shell and every job it started, in whatever process group a
// job-control shell put it (as the shell itself hangs up its jobs when its terminal closes; a
// job started with nohup stays). Async-signal-safe.
void HangUpDescendants() {
  SignalDescendants(SIGHUP);
  SignalDescendants(SIGCONT);  // a stopped one could not take the hang-up
}

// The hang-up to the shell and its jobs, SIGKILL to the shell's group after the grace, then the
// terminal back with its modes from before the shell (a shell killed leaves the line as it had
// set it). Async-signal-safe.
void EndShellGroup(pid_t group) {
  HangUpDescendants();
  killpg(group, SIGHUP);
  killpg(group, SIGCONT);
  const struct timespec step { 0, kGraceStepNs };
  for (int i = 0; i < kGraceSteps && waitpid(group, nullptr, WNOHANG) == 0; ++i) {
    nanosleep(&step, nullptr);
  }
  killpg(group, SIGKILL);
  TakeTerminalForeground();
  tcflush(STDIN_FILENO, TCIFLUSH);
  if (modes_saved) tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_before_shell);
}

// Installed with SA_RESETHAND over the previous action, which the re-raised signal then meets.
extern "C" void EndShellAndReraise(int signal_number) {
  const pid_t group = shell_group.exchange(0);
  if (group > 0) EndShellGroup(group);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal_number) {
      sigaction(signal_number, &actions_before_shell[i], nullptr);
    }
  }
  raise(signal_number);
}

// While the shell runs the ending signals end its group first; the previous actions come back on
// destruction. A signal the program ignores stays ignored.
class ShellEndsWithProgram {
 public:
  ShellEndsWithProgram() {
    modes_saved = tcgetattr(STDIN_FILENO, &modes_before_shell) == 0;
    struct sigaction action {};
    action.sa_handler = EndShellAndReraise;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &actions_before_shell[i]);
      if (actions_before_shell[i].sa_handler != SIG_IGN) {
        sigaction(kEndingSignals[i], &action, nullptr);
      }
    }
  }
  ~ShellEndsWithProgram() {
    shell_group.store(0);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &actions_before_shell[i], nullptr);
    }
  }
  ShellEndsWithProgram(const ShellEndsWithProgram&) = delete;
  ShellEndsWithProgram& operator=(const ShellEndsWithProgram&) = delete;
};

// While the shell runs this program is a subreaper: a job the shell started and left behind (the
// shell ended by the terminal's hang-up first) becomes its child, so that it can still be found
// and hung up. Jobs left running by a shell that the user left with exit stay running; those that
// have ended meanwhile are reaped.
class JobsStayDescendants {
 public:
  JobsStayDescendants() {
    int previous = 0;
    if (prctl(PR_GET_CHILD_SUBREAPER, &previous) == 0) previous_ = previous;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~JobsStayDescendants() {
    prctl(PR_SET_CHILD_SUBREAPER, previous_);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
  JobsStayDescendants(const JobsStayDescendants&) = delete;
  JobsStayDescendants& operator=(const JobsStayDescendants&) = delete;

 private:
  int previous_ = 0;
};

// Whether the shell ended with the terminal's hang-up: killed by it, or ended on a terminal that
// is gone (a shell that reads from a hung-up terminal sees its end and exits).
bool EndedByHangUp(int status) {
  struct termios modes {};
  const bool terminal_gone = tcgetattr(STDIN_FILENO, &modes) != 0 && errno == EIO;
  return terminal_gone || (WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP);
}

// The shell runs in a process group of its own, in the terminal's foreground (as a job-control
// shell puts its jobs), so that its group can be ended as one.
[[noreturn]] void ExecShell(const char* shell) {
  setpgid(0, 0);
  std::signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  for (const int signal_number : {SIGINT, SIGQUIT, SIGPIPE, SIGTTOU}) {
    std::signal(signal_number, SIG_DFL);
  }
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
  ShellEndsWithProgram ends_with_program;
  JobsStayDescendants jobs;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) ExecShell(shell);
  setpgid(child, child);  // also here: the group must exist before the parent names it
  shell_group.store(child);
  int status = 0;
  int result = 0;
  while ((result = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  shell_group.store(0);
  TakeTerminalForeground();
  if (result < 0) return -1;
  if (EndedByHangUp(status)) HangUpDescendants();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velmorandet
