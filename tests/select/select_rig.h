// A Session on a fixture bank for the selection tests, with a terminal that can look at the screen
// while a scan runs: AddSnapshots(n) puts n marker keys into the script; a scan takes one waiting
// key per record it polls for (and drops every key but Esc), and each marker it takes copies the
// grid. Every grid shown to the terminal (Present) is kept too, so that message windows can be
// counted after the screen under test has closed them. Tones are recorded by the FakeSpeaker.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bank/dictionary.h"
#include "bank/conversion.h"
#include "bank/field_tables.h"
#include "buffer/session.h"
#include "support/buffer_contents.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"
#include "support/test_screen.h"
#include "ui/console.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/virtual_terminal.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {

inline constexpr KeyCode kMarkerKey = 0xFE00;  // a key that no screen acts on

class SelectTerminal : public VirtualTerminal {
 public:
  explicit SelectTerminal(FakeClock* clock) : VirtualTerminal(false, clock), clock_(clock) {}

  void Watch(const Console* console) { console_ = console; }

  void PopInput() override {
    const bool marker = !ScriptExhausted() && PeekInput().kind == InputEvent::Kind::kKey &&
                        PeekInput().key == kMarkerKey;
    VirtualTerminal::PopInput();
    if (marker && console_ != nullptr) snapshots.push_back(*console_);
  }
  void Present(const Console& console) override {
    VirtualTerminal::Present(console);
    shown.push_back(console);
    shown_at_ms.push_back(clock_->NowMs());
  }

  std::vector<Console> snapshots;         // at each marker taken
  std::vector<Console> shown;             // at each Present
  std::vector<std::int64_t> shown_at_ms;  // the FakeClock's time of each Present

 private:
  FakeClock* clock_;
  const Console* console_ = nullptr;
};

// The tone HighClick sounds (a scan's click for each reference found).
inline FakeSpeaker::Tone HighClickTone() {
  TestScreen probe;
  HighClick(probe.ui);
  return probe.speaker.tones.at(0);
}

// Whether the screen shows text anywhere.
inline bool ScreenShows(const Console& console, std::string_view text) {
  return ScreenText(console).find(text) != std::string::npos;
}

// The bank and the start-up values come from a TestSession; the screen under test runs on the
// rig's own Ui and Session. The window stack is initialised.
struct SelectRig {
  explicit SelectRig(const std::string& bank_dir)
      : prepared(bank_dir),
        terminal(&prepared.screen.clock),
        ui(terminal, prepared.screen.clock, prepared.screen.speaker),
        session(ui, prepared.bank) {
    terminal.Watch(&ui.console);
    AdoptStartUp(prepared, ui, session);
  }

  // Script: a line typed and ended with Enter.
  void Type(std::string_view line) {
    terminal.AddText(line);
    terminal.AddKey(kKeyEnter);
  }
  // Script: nothing typed for a moment. A scan meeting it runs to its end (a scan never waits);
  // a message window or a prompt waits it out.
  void Pause(int ms = 1) { terminal.AddIdle(ms); }
  void AddSnapshots(int n) {
    for (int i = 0; i < n; ++i) terminal.AddKey(kMarkerKey);
  }

  // How many times a message window with text was shown. Two shows in a row count as two when
  // the first was left to time out (kAlertMs passed), else as one.
  int AlertsShown(std::string_view text) const {
    int count = 0;
    bool before = false;
    std::int64_t before_ms = 0;
    for (std::size_t i = 0; i < terminal.shown.size(); ++i) {
      const bool now = RowText(terminal.shown[i], 15).find(text) != std::string::npos;
      const std::int64_t now_ms = terminal.shown_at_ms[i];
      if (now && (!before || now_ms - before_ms >= kAlertMs)) ++count;
      before = now;
      before_ms = now_ms;
    }
    return count;
  }
  bool EverShown(std::string_view text) const {
    return std::any_of(terminal.shown.begin(), terminal.shown.end(),
                       [&](const Console& shot) { return ScreenShows(shot, text); });
  }

  std::vector<std::int32_t> Buffer() const { return BufferEntries(session.buffer); }
  std::set<std::int32_t> BufferSet() const {
    const auto entries = session.buffer.Entries();
    return {entries.begin(), entries.end()};
  }
  void Preload(std::initializer_list<std::int32_t> numbers) { FillBuffer(session.buffer, numbers); }

  // The ObjectNumber of the dictionary entry text of kind (0 when absent).
  std::int32_t ObjectOf(FieldKind kind, std::string_view text) {
    OpenFileSet(prepared.bank, 2, kind);
    const DictionarySearch found = FindInDictionary(prepared.bank, kind, text);
    CloseSlot(prepared.bank, BankSlot::kDictionary);
    CloseSlot(prepared.bank, BankSlot::kText);
    return found.not_found == 0 ? found.position : 0;
  }
  std::int32_t DictionaryEnd(FieldKind kind) {
    return DictionaryObjects(prepared.bank, kind).End();
  }

  FakeSpeaker& speaker() { return prepared.screen.speaker; }

  TestSession prepared;
  SelectTerminal terminal;
  Ui ui;
  BrowseSession session;
};

}  // namespace velmorandet::testing
