#include "support/test_screen.h"

namespace velmorandet::testing {

TestScreen::TestScreen(bool has_pointer)
    : terminal(has_pointer, &clock), ui(terminal, clock, speaker) {
  ui.scan_poll_interval_ms = 0;
}

}  // namespace velmorandet::testing
