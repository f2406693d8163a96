#include "ui/input_loop.h"

#include <algorithm>
#include <cstdlib>

#include "ui/pointer.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kScanPresentIntervalMs = 30;

bool KeyPending(Ui& ui) { return HeadInput(ui).kind == InputEvent::Kind::kKey; }
bool NothingPending(Ui& ui) { return HeadInput(ui).kind == InputEvent::Kind::kNone; }

// Takes the pointer reports at the head of the input into the pointer state (drops them when
// there is no pointing device), so that a key behind them can be seen.
void TakePointerReports(Ui& ui) {
  while (HeadInput(ui).kind == InputEvent::Kind::kPointer) {
    if (ui.pointer.present) {
      ReadPointer(ui);
    } else {
      ui.terminal.PopInput();
    }
  }
}

// Drops the pointer reports at the head of the input when there is no pointing device.
void DropStrayPointerReports(Ui& ui) {
  if (!ui.pointer.present) TakePointerReports(ui);
}

void ShowScreenAndWait(Ui& ui) {
  PresentScreen(ui);
  ui.terminal.WaitForInput(-1);
}

bool InsideArea(const ScreenRect& area, int x, int y) {
  return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

// Whether the report at the head of the input is to be walked to: motion, or a left press,
// while no button is held.
bool ReportCallsForWalk(const PointerState& pointer, const InputEvent& report) {
  if (pointer.buttons != 0 || (report.buttons & 2) != 0) return false;
  return ReportIsMotion(pointer, report) || (report.buttons & 1) != 0;
}

// One cell from (x, y) toward (to_x, to_y), rows first as the joystick reads them: the arrow key
// and the cell it leads to (screen coordinates).
struct Step {
  KeyCode key;
  int x, y;
};

Step StepToward(int x, int y, int to_x, int to_y) {
  if (to_y != y) return {to_y < y ? kKeyUp : kKeyDown, x, to_y < y ? y - 1 : y + 1};
  return {to_x < x ? kKeyLeft : kKeyRight, to_x < x ? x - 1 : x + 1, y};
}

void MovePointerToScreenCell(Ui& ui, int x, int y) { MovePointer(ui, (x - 1) * 8, (y - 1) * 8); }

// Starts the walk toward the report at the head of the input unless it is already under way.
void StartWalk(PointerWalk& walk, const InputEvent& report, int distance) {
  const bool same_report = walk.active && walk.report_x == report.x &&
                           walk.report_y == report.y && walk.report_buttons == report.buttons;
  if (same_report) return;
  walk = {};
  walk.active = true;
  walk.report_x = report.x;
  walk.report_y = report.y;
  walk.report_buttons = report.buttons;
  walk.passes_left = 2 * distance + 2;
  walk.distance = distance + 1;  // the first pass always counts as coming nearer
}

// The walk toward a report at another cell of the top window than the reference cell: the arrow
// key of one cell toward it, with the pointer put on that neighbouring cell, the report left at
// the head of the input. 0 when there is nothing to walk to or the reference cell has come to the
// report (the report is then taken as usual). The walk is given up when the caller stopped
// following (the reference cell came no nearer although the pointer was moved: a blank row
// skipped past the report, a word list's end, a screen that fits the pointer at every wait) or
// when the passes allowed (two per cell, and two more) are used up: the report is then taken for
// its buttons only, the pointer left where the caller put it (put back on the reference cell when
// the passes ran out), and a left press gives Enter.
KeyCode WalkTowardReport(Ui& ui, int column, int row) {
  PointerState& pointer = ui.pointer;
  PointerWalk& walk = pointer.walk;
  const InputEvent head = HeadInput(ui);
  const ScreenRect area = TopWindowArea(ui);
  const int reference_x = area.left + column - 1;
  const int reference_y = area.top + row - 1;
  const int target_x = head.x / 8 + 1;
  const int target_y = head.y / 8 + 1;
  const int distance = std::abs(target_x - reference_x) + std::abs(target_y - reference_y);
  if (head.kind != InputEvent::Kind::kPointer || !ReportCallsForWalk(pointer, head) ||
      !InsideArea(area, reference_x, reference_y) || !InsideArea(area, target_x, target_y) ||
      distance == 0) {
    walk = {};
    return 0;
  }
  StartWalk(walk, head, distance);
  const bool pointer_left_alone = pointer.x == walk.x && pointer.y == walk.y;
  const bool nearer =
      distance < walk.distance || (distance == walk.distance && pointer_left_alone);
  if (!nearer || walk.passes_left == 0) {
    // A caller that took every step without following waits at its cell: the pointer goes back
    // to it, so that it stops asking for the move.
    if (nearer) MovePointerToScreenCell(ui, reference_x, reference_y);
    // A press given up on still chooses, before a release behind it can be taken.
    return (TakePointerButtons(ui) & 1) != 0 ? kKeyEnter : 0;
  }
  --walk.passes_left;
  walk.distance = distance;
  const Step step = StepToward(reference_x, reference_y, target_x, target_y);
  MovePointerToScreenCell(ui, step.x, step.y);
  walk.x = pointer.x;
  walk.y = pointer.y;
  return step.key;
}

// One pass of the input loop: a keyboard key (removed when take_key), or the key the pointer
// makes relative to the reference cell; 0 when there is none now.
KeyCode NextEvent(Ui& ui, int column, int row, bool take_key) {
  ui.last_pointer_key = 0;
  DropStrayPointerReports(ui);
  const InputEvent head = HeadInput(ui);
  if (head.kind == InputEvent::Kind::kKey) {
    if (take_key) ui.terminal.PopInput();
    return head.key;
  }
  if (!ui.pointer.present) return 0;
  if (const KeyCode walk_key = WalkTowardReport(ui, column, row); walk_key != 0) {
    return ui.last_pointer_key = walk_key;
  }
  // One report per pass: the left and the right button are looked at in the same state, so that
  // a press and its release queued together (a quick click) cannot be read one for each button
  // and both come to nothing.
  const int buttons = ReadPointer(ui);
  if (buttons & 1) return ui.last_pointer_key = kKeyEnter;
  if (buttons & 2) return ui.last_pointer_key = kKeyEsc;

  const ScreenRect area = TopWindowArea(ui);
  const int height = area.bottom - area.top + 1;
  const int pointer_row = ui.pointer.y / 8 + 1 - area.top + 1;
  const int pointer_column = ui.pointer.x / 8 + 1 - area.left + 1;
  KeyCode key = 0;
  if (pointer_row < row) {
    key = row == 1 ? kKeyPgUp : kKeyUp;
  } else if (pointer_row > row) {
    key = row == height ? kKeyPgDn : kKeyDown;
  } else if (pointer_column < column) {
    key = kKeyLeft;
  } else if (pointer_column > column) {
    key = kKeyRight;
  }
  // A caller that ignores the arrow keys leaves both the reference cell and the pointer where
  // they were: the same key again would only keep it polling, never showing its screen, so the
  // pointer counts as resting until it moves or the reference cell does.
  JoystickKey& last = ui.pointer.joystick;
  const JoystickKey made{key, column, row, ui.pointer.x, ui.pointer.y};
  const bool ignored = key != 0 && last.key == key && last.column == column && last.row == row &&
                       last.x == made.x && last.y == made.y;
  last = made;
  if (ignored) key = 0;
  ui.last_pointer_key = key;
  return key;
}

}  // namespace

KeyCode WaitEvent(Ui& ui, int column, int row) {
  for (;;) {
    const KeyCode key = NextEvent(ui, column, row, true);
    if (key != 0) return key;
    if (NothingPending(ui)) ShowScreenAndWait(ui);
  }
}

KeyCode PollEvent(Ui& ui, int column, int row) { return NextEvent(ui, column, row, false); }

KeyCode PeekEvent(Ui& ui) {
  ui.last_pointer_key = 0;
  DropStrayPointerReports(ui);
  const InputEvent head = HeadInput(ui);
  if (head.kind == InputEvent::Kind::kKey) return head.key;
  if (!ui.pointer.present) return 0;
  const int buttons = ReadPointer(ui);
  if (buttons & 1) return ui.last_pointer_key = kKeyEnter;
  if (buttons & 2) return ui.last_pointer_key = kKeyEsc;
  return 0;
}

bool ScanKeyWaiting(Ui& ui) {
  const std::int64_t now = ui.clock.NowMs();
  if (now - ui.last_present_ms >= kScanPresentIntervalMs) PresentScreen(ui);
  if (ui.scan_poll_interval_ms > 0 && now - ui.last_scan_poll_ms < ui.scan_poll_interval_ms) {
    return false;
  }
  ui.last_scan_poll_ms = now;
  TakePointerReports(ui);
  return KeyPending(ui);
}

KeyCode TakeKey(Ui& ui) {
  TakePointerReports(ui);
  const InputEvent head = HeadInput(ui);
  if (head.kind != InputEvent::Kind::kKey) return 0;
  ui.terminal.PopInput();
  return head.key;
}

KeyCode WaitKey(Ui& ui) {
  ui.last_pointer_key = 0;
  for (;;) {
    const KeyCode key = TakeKey(ui);
    if (key != 0) return key;
    if (NothingPending(ui)) ShowScreenAndWait(ui);
  }
}

void FitPointerToWindow(Ui& ui) {
  if (!ui.pointer.present) return;
  ResetPointer(ui);
  const ScreenRect area = TopWindowArea(ui);
  LimitPointer(ui, (area.left - 1) * 8 + 1, area.right * 8 - 1, (area.top - 1) * 8 + 1,
               area.bottom * 8 - 1);
  // The cursor's column and row counted from the top window's corner (the same cell as the
  // cursor's unless a window under it is selected; the limits keep it in the top window).
  MovePointer(ui, (area.left + ui.console.WhereX() - 2) * 8,
              (area.top + ui.console.WhereY() - 2) * 8);
}

}  // namespace velmorandet
