/*
 * Keeps the pointer's position, limits, visibility and buttons in ui.pointer, passes changes on to
 * the terminal, and turns note numbers into speaker tones. InitPointer has to run first, since the
 * other operations that touch the device go by the present flag it sets. Reports come in through
 * TakeReport, while MovePointer and LimitPointer set the position from the program's side; both
 * ways end in the same clamp.
 */
#include "ui/pointer.h"

#include <algorithm>

namespace velmorandet {
namespace {

constexpr float kNoteHz[8] = {0.0f, 65.4f, 73.42f, 82.4f, 87.3f, 98.0f, 110.0f, 123.47f};
constexpr float kOctaveFactor = 2.0f;
constexpr int kWholeNoteMs = 1000;
constexpr int kHighestOctave = 6;

void ClampToLimits(PointerState& pointer) {
  pointer.x = std::clamp(pointer.x, pointer.min_x, pointer.max_x);
  pointer.y = std::clamp(pointer.y, pointer.min_y, pointer.max_y);
}

void ShowOnTerminal(Ui& ui) {
  ui.terminal.ShowPointerAt(ui.pointer.x, ui.pointer.y, ui.pointer.visible);
}

}  // namespace

// Compares with the last reported position, not with x and y, which MovePointer or the clamp may
// have changed since.
bool ReportIsMotion(const PointerState& pointer, const InputEvent& report) {
  return report.x != pointer.reported_x || report.y != pointer.reported_y;
}

bool InitPointer(Ui& ui) {
  ui.pointer = PointerState{};
  ui.pointer.present = ui.terminal.HasPointer();
  if (ui.pointer.present) ShowOnTerminal(ui);
  return ui.pointer.present;
}

bool ResetPointer(Ui& ui) {
  PointerState& pointer = ui.pointer;
  if (!pointer.present) return false;
  pointer.visible = false;
  pointer.min_x = 0;
  pointer.max_x = kScreenWidth * 8 - 1;
  pointer.min_y = 0;
  pointer.max_y = kScreenHeight * 8 - 1;
  ClampToLimits(pointer);
  ShowOnTerminal(ui);
  return true;
}

void ShowPointer(Ui& ui) {
  if (!ui.pointer.present) return;
  ui.pointer.visible = true;
  ShowOnTerminal(ui);
}

void HidePointer(Ui& ui) {
  if (!ui.pointer.present) return;
  ui.pointer.visible = false;
  ShowOnTerminal(ui);
}

namespace {

// Takes the pointer report at the head of the input, if there is one, for its buttons; the
// position is taken too when move_pointer is set and the report is a motion.
int TakeReport(Ui& ui, bool move_pointer) {
  PointerState& pointer = ui.pointer;
  if (!pointer.present) return 0;
  const InputEvent report = HeadInput(ui);
  // Other input stays queued for its own reader, and the buttons of the last report still hold.
  if (report.kind != InputEvent::Kind::kPointer) return pointer.buttons;
  ui.terminal.PopInput();
  pointer.walk = {};
  pointer.buttons = report.buttons & 3;
  // Must come before reported_x and reported_y are overwritten, or no report would ever count as
  // motion.
  const bool motion = ReportIsMotion(pointer, report);
  // Stored unclamped, and even when the pointer stays put, so a later report from the same place
  // is no motion.
  pointer.reported_x = report.x;
  pointer.reported_y = report.y;
  if (move_pointer && motion) {
    pointer.x = report.x;
    pointer.y = report.y;
    ClampToLimits(pointer);
    if (pointer.visible) ShowOnTerminal(ui);
  }
  return pointer.buttons;
}

}  // namespace

int ReadPointer(Ui& ui) { return TakeReport(ui, true); }

int TakePointerButtons(Ui& ui) { return TakeReport(ui, false); }

void MovePointer(Ui& ui, int x, int y) {
  PointerState& pointer = ui.pointer;
  if (!pointer.present) return;
  pointer.x = x;
  pointer.y = y;
  ClampToLimits(pointer);
  if (pointer.visible) ShowOnTerminal(ui);
}

void LimitPointer(Ui& ui, int min_x, int max_x, int min_y, int max_y) {
  PointerState& pointer = ui.pointer;
  if (!pointer.present) return;
  // Limits given in reverse are swapped, because std::clamp needs its low bound not above the high
  // one.
  pointer.min_x = std::min(min_x, max_x);
  pointer.max_x = std::max(min_x, max_x);
  pointer.min_y = std::min(min_y, max_y);
  pointer.max_y = std::max(min_y, max_y);
  ClampToLimits(pointer);
  if (pointer.visible) ShowOnTerminal(ui);
}

void PlayTone(Ui& ui, int octave, int note, int divisor) {
  octave = std::min(octave, kHighestOctave);
  note = std::clamp(note, 1, 7);
  float hz = kNoteHz[note];
  // Octave 3, note 6 doubles 110 Hz twice to 440; octave 1 or lower plays the table's pitch.
  for (int i = 1; i < octave; ++i) hz *= kOctaveFactor;
  // A divisor below 1 would divide by zero or give a negative length: the longest note instead.
  const int length_ms = kWholeNoteMs / std::max(divisor, 1);
  // Fractions are dropped: divisor 64 gives 15 ms of sound and a 3 ms pause.
  ui.speaker.Play(static_cast<int>(hz), length_ms, length_ms / 4);
}

void LowClick(Ui& ui) { PlayTone(ui, 1, 4, 64); }
void MiddleClick(Ui& ui) { PlayTone(ui, 1, 5, 64); }
void HighClick(Ui& ui) { PlayTone(ui, 2, 5, 64); }

}  // namespace velmorandet
