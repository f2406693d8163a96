// The dialogues' test fixture: a fresh screen whose every shown grid is recorded with its time,
// and typed scripts of text and keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gtest/gtest.h"
#include "support/test_screen.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {

// A script of typed text and single keys: Keys({"abc", kKeyLeft, "X", kKeyEnter}).
inline std::vector<KeyCode> Keys(std::initializer_list<std::variant<const char*, KeyCode>> parts) {
  std::vector<KeyCode> keys;
  for (const auto& part : parts) {
    if (const KeyCode* key = std::get_if<KeyCode>(&part)) {
      keys.push_back(*key);
    } else {
      for (const char* c = std::get<const char*>(part); *c != '\0'; ++c) {
        keys.push_back(KeyForChar(*c));
      }
    }
  }
  return keys;
}

inline std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

inline std::string Padded(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

// A grid the terminal was shown, and when.
struct Shot {
  Console console;
  std::int64_t ms = 0;
};

class PromptsTest : public ::testing::Test {
 protected:
  explicit PromptsTest(bool has_pointer = false) : screen_(has_pointer) {
    screen_.terminal.on_present = [this](const Console& console) {
      shots_.push_back({console, screen_.clock.NowMs()});
    };
  }
  void SetUp() override {
    ASSERT_EQ(InitWindows(ui()), 1);
    before_ = Grid();
  }

  Ui& ui() { return screen_.ui; }
  Console& console() { return screen_.ui.console; }
  VirtualTerminal& terminal() { return screen_.terminal; }
  void Script(const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys) terminal().AddKey(key);
  }
  // The user stops for a moment, so that the waiting screen is shown (and recorded).
  void Look() { terminal().AddIdle(1); }
  std::vector<Cell> Grid() const { return screen_.ui.console.ReadRect(1, 1, 80, 25); }

  // The last shot whose row holds text from column on, or null.
  const Shot* LastShotWith(int row, int column, std::string_view text) const {
    for (auto it = shots_.rbegin(); it != shots_.rend(); ++it) {
      const int last = column + static_cast<int>(text.size()) - 1;
      if (RowText(it->console, row, column, last) == text) return &*it;
    }
    return nullptr;
  }
  bool AnyShotContains(std::string_view text) const {
    for (const Shot& shot : shots_) {
      if (ScreenText(shot.console).find(text) != std::string::npos) return true;
    }
    return false;
  }
  void ExpectScreenRestored() {
    EXPECT_EQ(WindowDepth(ui()), 0);
    EXPECT_TRUE(Grid() == before_) << screen_.Screen();
  }

  TestScreen screen_;
  std::vector<Shot> shots_;
  std::vector<Cell> before_;
};

class PromptsWithPointerTest : public PromptsTest {
 protected:
  PromptsWithPointerTest() : PromptsTest(true) {}
};

}  // namespace velmorandet::testing
