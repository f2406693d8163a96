// The state of the text-window interface, owned by the application and passed by reference to
// every screen operation: the console grid, the devices behind it, the window stack, the pointer
// and the selectors' memory. A test makes a fresh one over a VirtualTerminal and fakes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/clock.h"
#include "ui/console.h"
#include "ui/key_codes.h"
#include "ui/terminal.h"

namespace velmorandet {

inline constexpr int kMaxWindows = 15;
inline constexpr int kSaveAreaBytes = 40000;

struct ScreenRect {
  int left = 1, top = 1, right = 1, bottom = 1;
};

// The stack of open windows. Level 0 is the whole screen; level k (1..15) the k-th open window.
struct WindowStack {
  int depth = 0;
  std::array<TextState, kMaxWindows + 1> state{};
  std::array<ScreenRect, kMaxWindows + 1> saved_rect{};
  std::array<int, kMaxWindows + 1> save_start{};  // byte offsets into save_area
  int selected = 0;
  std::vector<std::uint8_t> save_area;  // kSaveAreaBytes, obtained by InitWindows
};

// The input loop's walk toward the pointer report at the head of the input (see WaitEvent).
struct PointerWalk {
  bool active = false;
  int report_x = 0, report_y = 0, report_buttons = 0;  // the report walked to
  int passes_left = 0;  // passes the walk may still take
  int distance = 0;     // cells between the reference cell and the report at the last pass
  int x = 0, y = 0;     // where the last pass put the pointer
};

// The arrow key the resting pointer last made, and where: when the next poll finds the pointer
// and the reference cell unchanged, the caller did not follow the key (see WaitEvent).
struct JoystickKey {
  KeyCode key = 0;
  int column = 0, row = 0;  // the reference cell it was made for
  int x = 0, y = 0;         // the pointer position it was made from
};

// The pointing device as the rest of the system sees it (positions in 1/8-cell units).
struct PointerState {
  bool present = false;
  bool visible = false;
  int x = 0, y = 0;
  int buttons = 0;
  int min_x = 0, max_x = kScreenWidth * 8 - 1;
  int min_y = 0, max_y = kScreenHeight * 8 - 1;
  int reported_x = -1, reported_y = -1;  // the position of the last report taken
  PointerWalk walk;
  JoystickKey joystick;
};

struct Ui {
  Ui(Terminal& terminal_in, Clock& clock_in, Speaker& speaker_in)
      : terminal(terminal_in), clock(clock_in), speaker(speaker_in) {}

  Console console;
  Terminal& terminal;
  Clock& clock;
  Speaker& speaker;

  WindowStack windows;
  PointerState pointer;
  KeyCode last_pointer_key = 0;  // LastPointerKey: what the last input poll made from the pointer
  int word_index = 0;            // SelectWord's current word, kept between calls

  // Rendering and polling pace of long scans (see ScanPoll in selector.h).
  std::int64_t last_present_ms = 0;
  std::int64_t last_scan_poll_ms = 0;
  std::uint64_t presented_generation = ~0ull;
  int presented_cursor_x = 0, presented_cursor_y = 0;  // screen cell of the cursor last shown
  int scan_poll_interval_ms = 3;  // tests set 0: every ScanPoll really polls
};

// Shows the grid on the terminal if it or the cursor's screen cell changed since last shown.
void PresentScreen(Ui& ui);

// Whether the terminal is smaller than the screen, which it then does not show.
bool ScreenHidden(const Ui& ui);
// The event at the head of the input as the screens take it (left in the queue). While the screen
// is hidden every pending event, Esc included, is dropped and kNone returned, so that nothing acts
// on a screen the user cannot see; the pointer's buttons then count as up.
InputEvent HeadInput(Ui& ui);

}  // namespace velmorandet
