// A Session on a fixture bank whose terminal acts at chosen moments of a script: AddAction(f)
// puts a marker key into the script, and when the screen under test takes that key (as it takes
// any key it waits for), f runs. AddSnapshot() is the action that copies the grid and the pointer.
// The marker is a KeyCode that no screen acts on. Screens that close their windows before they
// return can so be checked as they stood while they waited.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "buffer/session.h"
#include "gtest/gtest.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"
#include "ui/console.h"
#include "ui/prompts.h"
#include "ui/virtual_terminal.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {

inline constexpr KeyCode kSnapshotKey = 0xFE00;  // the marker of an action

struct Snapshot {
  Console console;
  bool pointer_visible = false;
  int pointer_x = 0, pointer_y = 0;

  std::string Text(int column, int row, int length) const {
    return RowText(console, row, column, column + length - 1);
  }
  std::uint8_t Attr(int column, int row) const { return console.At(column, row).attr; }
  std::uint8_t Char(int column, int row) const { return console.At(column, row).ch; }
};

class SnapshotTerminal : public VirtualTerminal {
 public:
  SnapshotTerminal(bool has_pointer, FakeClock* clock) : VirtualTerminal(has_pointer, clock) {}

  void Watch(const Console* console) { console_ = console; }
  void AddAction(std::function<void()> action) {
    AddKey(kSnapshotKey);
    actions_.push_back(std::move(action));
  }
  void AddSnapshot() {
    AddAction([this] {
      if (console_ != nullptr) {
        snapshots_.push_back({*console_, PointerVisible(), ShownPointerX(), ShownPointerY()});
      }
    });
  }
  const std::vector<Snapshot>& snapshots() const { return snapshots_; }

  void PopInput() override {
    std::function<void()> action;
    if (!ScriptExhausted()) {
      const InputEvent head = PeekInput();
      if (head.kind == InputEvent::Kind::kKey && head.key == kSnapshotKey && !actions_.empty()) {
        action = std::move(actions_.front());
        actions_.pop_front();
      }
    }
    VirtualTerminal::PopInput();
    if (action) action();
  }

 private:
  const Console* console_ = nullptr;
  std::deque<std::function<void()>> actions_;
  std::vector<Snapshot> snapshots_;
};

// The bank and the start-up values come from a TestSession; the screen under test runs on
// the rig's own Ui and Session, whose terminal takes snapshots. The window stack is initialised.
struct BrowseRig {
  explicit BrowseRig(const std::string& bank_dir, bool has_pointer = false)
      : prepared(bank_dir, has_pointer),
        terminal(has_pointer, &prepared.screen.clock),
        ui(terminal, prepared.screen.clock, prepared.screen.speaker),
        session(ui, prepared.bank) {
    terminal.Watch(&ui.console);
    if (prepared.session.map.file.IsOpen()) {
      EXPECT_EQ(session.map.file.Open(prepared.session.map.file.path()), 1);
    }
    session.map.available = prepared.session.map.available;
    session.map.page_count = prepared.session.map.page_count;
    AdoptStartUp(prepared, ui, session);
  }

  const Snapshot& Shot(std::size_t i) const {
    static const Snapshot kNone{};
    return i < terminal.snapshots().size() ? terminal.snapshots()[i] : kNone;
  }
  std::size_t ShotCount() const { return terminal.snapshots().size(); }
  FakeClock& clock() { return prepared.screen.clock; }

  TestSession prepared;
  SnapshotTerminal terminal;
  Ui ui;
  BrowseSession session;
};

}  // namespace velmorandet::testing
