// The terminal of tests: input is a scripted queue of keys, pointer states and idle periods;
// output is the console grid itself, read back as cells or as Unicode text.
//
// An idle item makes the terminal report nothing pending for that many milliseconds of the
// FakeClock given at construction: WaitForInput advances the clock through it. A resize item
// changes Columns and Rows when the input reaches it. When the script is
// exhausted the terminal delivers Esc, again and again; after 10000 such deliveries it aborts the
// process with the screen dump, so that a screen that ignores Esc cannot hang a test.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "ui/clock.h"
#include "ui/console.h"
#include "ui/terminal.h"

namespace velmorandet {

class VirtualTerminal : public Terminal {
 public:
  // clock may be null when the script holds no idle items.
  explicit VirtualTerminal(bool has_pointer = false, FakeClock* clock = nullptr);

  // Script.
  void AddKey(KeyCode key);
  void AddKeys(std::initializer_list<KeyCode> keys);
  void AddText(std::string_view text);  // each character as the key KeyForChar gives
  void AddPointer(int x, int y, int buttons);  // pointer units
  void AddPointerAtCell(int column, int row, int buttons);  // the cell's top-left unit
  void AddIdle(int ms);
  // From this point of the script on, the display has this size (it starts at 80 x 25).
  void AddResize(int columns, int rows);
  bool ScriptExhausted() const { return script_.empty(); }
  int PendingItems() const { return static_cast<int>(script_.size()); }

  // Terminal.
  InputEvent PeekInput() override;
  void PopInput() override;
  void WaitForInput(int timeout_ms) override;
  bool HasPointer() const override { return has_pointer_; }
  void ShowPointerAt(int x, int y, bool visible) override;
  void Present(const Console& console) override;
  void Bell() override { ++bells_; }
  void Suspend() override { ++suspends_; }
  void Resume() override {}
  void CropWhenTooSmall(bool crop) override { crop_when_too_small_ = crop; }
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }

  // Called with the grid at every Present: lets a test see screens that close again before the
  // screen under test returns (a message window, a window under the map browser).
  std::function<void(const Console&)> on_present;

  // What was shown: the grid of the last Present (tests usually read the Console directly).
  int Presents() const { return presents_; }
  int Bells() const { return bells_; }
  int Suspends() const { return suspends_; }
  bool PointerVisible() const { return pointer_visible_; }
  bool CroppingWhenTooSmall() const { return crop_when_too_small_; }
  int ShownPointerX() const { return pointer_x_; }
  int ShownPointerY() const { return pointer_y_; }

 private:
  struct Item {
    InputEvent event;
    int idle_ms = 0;  // > 0: an idle period, event unused
    int resize_columns = 0, resize_rows = 0;  // > 0: a resize, event unused
  };
  void TakeResizes();
  std::deque<Item> script_;
  bool has_pointer_;
  FakeClock* clock_;
  int exhausted_deliveries_ = 0;
  int presents_ = 0, bells_ = 0, suspends_ = 0;
  bool pointer_visible_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;
  int columns_ = kScreenWidth, rows_ = kScreenHeight;
  bool crop_when_too_small_ = false;
  const Console* last_console_ = nullptr;
};

// A screen row (1-based) of the console as Unicode (UTF-8) text, code page 437 glyphs mapped to
// their Unicode code points; columns from..to inclusive.
std::string RowText(const Console& console, int row, int from = 1, int to = kScreenWidth);
// The whole screen, rows joined by "\n".
std::string ScreenText(const Console& console);

}  // namespace velmorandet
