// Program entry: the real terminal, clock and speaker, then the application.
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
  return status;
}
