// Runs one of the project's programs from the build tree in a shell, for tests of the tools'
// command lines: standard input from a text, standard output and error caught in files of a
// temporary directory, the exit status returned. StartedProgram runs one without a shell, for
// tests that signal it while it runs or start it in a directory that is then removed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A program started with fork and exec: standard input from a file or the read end of a pipe
// that the test writes (input_fd() until CloseInput), standard output and error into files.
class StartedProgram {
 public:
  struct Options {
    std::string work_dir;            // must exist
    bool remove_work_dir = false;    // removed (it must be empty) once the program runs in it
    std::string input_path;          // "" reads from the pipe
  };
  StartedProgram(const std::string& program, const std::vector<std::string>& args,
                 const Options& options) {
    int pipe_fds[2] = {-1, -1};
    if (options.input_path.empty() && ::pipe(pipe_fds) != 0) return;
    const std::string out_path = streams_.path() + "out";
    const std::string err_path = streams_.path() + "err";
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
      const int in = options.input_path.empty() ? pipe_fds[0]
                                                 : ::open(options.input_path.c_str(), O_RDONLY);
      const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
          ::dup2(err, 2) < 0 || ::chdir(options.work_dir.c_str()) != 0 ||
          (options.remove_work_dir && ::rmdir(options.work_dir.c_str()) != 0)) {
        ::_exit(127);
      }
      if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    input_fd_ = pipe_fds[1];
  }
  ~StartedProgram() {
    CloseInput();
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Writes all of text to the program's standard input (the pipe); false when it cannot.
  bool Write(std::string_view text) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);  // a program that ended gives EPIPE instead
    while (!text.empty()) {
      const ssize_t n = ::write(input_fd_, text.data(), text.size());
      if (n <= 0) break;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return text.empty();
  }
  void CloseInput() {
    if (input_fd_ >= 0) ::close(input_fd_);
    input_fd_ = -1;
  }
  void Signal(int signal_number) const { ::kill(pid_, signal_number); }
  // Waits for the end: run.status as RunProgram gives it; *signal_number the ending signal, or 0.
  ProgramRun Wait(int* signal_number = nullptr) {
    int status = 0;
    ProgramRun run;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
      waited_ = true;
      if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
      if (signal_number != nullptr) *signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    run.out = ReadWholeFile(streams_.path() + "out");
    run.err = ReadWholeFile(streams_.path() + "err");
    return run;
  }

 private:
  TempDir streams_;
  pid_t pid_ = -1;
  int input_fd_ = -1;
  bool waited_ = false;
};

}  // namespace velmorandet::testing
