// Program entry: the command line (only --help and --version), then the real terminal, clock and
// speaker, and the application. What it has to say at the end is printed once the terminal is
// back; so is the message of an exception that ends it (base/guarded_run.h), the terminal being
// given back by its scope on the way out.
#include <cstdio>

#include "app/app.h"
#include "app/browser_command_line.h"
#include "base/guarded_run.h"
#include "ui/ncurses_terminal.h"

namespace velmorandet {
namespace {

int RunBrowser(int argc, char** argv) {
  if (const int status = AnswerCommandLine(argc, argv, stdout, stderr); status != kRunProgram) {
    return status;
  }
  auto terminal = NcursesTerminal::Start();
  if (!terminal) return 1;
  RealClock clock;
  SilentSpeaker speaker;
  App app(*terminal, clock, speaker);
  const int status = RunApp(app);
  terminal->Stop();
  std::fputs(app.exit_output.c_str(), stdout);
  std::fputs(app.exit_error.c_str(), stderr);
  return status;
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) {
  return velmorandet::RunGuarded("velmorandet",
                                 [&] { return velmorandet::RunBrowser(argc, argv); });
}
