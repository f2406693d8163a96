// A Session on a fixture bank whose terminal has a pointing device and a guard against screens
// that poll without ever waiting: after kPollLimit polls in which no input was taken and no wait
// was made, the terminal delivers Esc and remembers it, so that such a screen ends and its test
// fails instead of hanging.
#pragma once

#include <string>

#include "buffer/session.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"
#include "ui/key_codes.h"
#include "ui/virtual_terminal.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {

class SpinGuardTerminal : public VirtualTerminal {
 public:
  static constexpr int kPollLimit = 100000;

  using VirtualTerminal::VirtualTerminal;

  InputEvent PeekInput() override {
    if (++polls_ <= kPollLimit) return VirtualTerminal::PeekInput();
    spun_ = true;
    InputEvent esc;
    esc.kind = InputEvent::Kind::kKey;
    esc.key = kKeyEsc;
    return esc;
  }
  void PopInput() override {
    polls_ = 0;
    VirtualTerminal::PopInput();
  }
  void WaitForInput(int timeout_ms) override {
    polls_ = 0;
    VirtualTerminal::WaitForInput(timeout_ms);
  }
  // Whether some screen polled kPollLimit times without waiting.
  bool spun() const { return spun_; }

 private:
  int polls_ = 0;
  bool spun_ = false;
};

// The bank and the start-up values come from a TestSession; the screen under test runs on the
// rig's own Ui and Session. No bank map; the window stack is initialised.
struct PointerRig {
  explicit PointerRig(const std::string& bank_dir)
      : prepared(bank_dir),
        terminal(true, &prepared.screen.clock),
        ui(terminal, prepared.screen.clock, prepared.screen.speaker),
        session(ui, prepared.bank) {
    AdoptStartUp(prepared, ui, session);
  }

  TestSession prepared;
  SpinGuardTerminal terminal;
  Ui ui;
  BrowseSession session;
};

}  // namespace velmorandet::testing
