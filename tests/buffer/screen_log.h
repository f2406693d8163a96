// Test helpers for screens that open and close again before the command returns: every grid the
// terminal was shown, and the questions asked of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/console.h"
#include "ui/key_codes.h"
#include "ui/ui.h"
#include "ui/virtual_terminal.h"

namespace velmorandet::testing {

using ShotTest = std::function<bool(const Console&)>;

// Records a copy of the console at every Present of the terminal while it lives.
class ScreenLog {
 public:
  explicit ScreenLog(VirtualTerminal& terminal) : terminal_(terminal) {
    terminal_.on_present = [this](const Console& console) { shots_.push_back(console); };
  }
  ~ScreenLog() { terminal_.on_present = nullptr; }
  ScreenLog(const ScreenLog&) = delete;
  ScreenLog& operator=(const ScreenLog&) = delete;

  const std::vector<Console>& shots() const { return shots_; }

  // How many times a screen satisfying test appeared: runs of consecutive such shots count once.
  int Appearances(const ShotTest& test) const {
    int count = 0;
    bool previous = false;
    for (const Console& shot : shots_) {
      const bool now = test(shot);
      if (now && !previous) ++count;
      previous = now;
    }
    return count;
  }
  // The last shot satisfying test, or null.
  const Console* Last(const ShotTest& test) const {
    for (auto it = shots_.rbegin(); it != shots_.rend(); ++it) {
      if (test(*it)) return &*it;
    }
    return nullptr;
  }

 private:
  VirtualTerminal& terminal_;
  std::vector<Console> shots_;
};

// The key a script gives to close a message window.
inline const KeyCode kDismiss = KeyForChar(' ');

// The user stops for a moment before his next key. A screen is shown only while it waits with no
// input pending, so this is how a script lets the log see the screen that waits for that key.
inline void AddPause(VirtualTerminal& terminal) { terminal.AddIdle(1); }

// Script: a line typed and ended with Enter (the Enter key, which no typed character gives).
inline void AddLine(VirtualTerminal& terminal, std::string_view line) {
  terminal.AddText(line);
  terminal.AddKey(kKeyEnter);
}

inline bool RowContains(const Console& console, int row, std::string_view text) {
  return RowText(console, row).find(text) != std::string::npos;
}

// A message window (ShowAlert or ShowNotice) showing text: row 15 from column 15.
inline bool ShowsMessage(const Console& console, std::string_view text) {
  return RowText(console, 15, 15, 15 + int(text.size())) == std::string(" ").append(text);
}
inline ShotTest MessageWindow(std::string_view text) {
  return [text = std::string(text)](const Console& c) { return ShowsMessage(c, text); };
}
inline ShotTest RowHas(int row, std::string_view text) {
  return [row, text = std::string(text)](const Console& c) { return RowContains(c, row, text); };
}

inline std::vector<Cell> Grid(const Ui& ui) { return ui.console.ReadRect(1, 1, 80, 25); }

}  // namespace velmorandet::testing
