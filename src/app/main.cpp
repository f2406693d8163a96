// Program entry: the real terminal, clock and speaker, then the application. The program takes
// no command-line arguments; what it has to say at the end is printed once the terminal is back.
#include <cstdio>

#include "app/app.h"
#include "ui/ncurses_terminal.h"

int main() {
  using namespace velmorandet;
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
