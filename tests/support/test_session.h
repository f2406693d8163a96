// A Session opened on a bank directory as start-up opens it, over a TestScreen.
#pragma once

#include <string>

#include "browse/browse_session.h"
#include "support/fixture_bank.h"
#include "support/test_screen.h"

namespace velmorandet::testing {

// A TestScreen, the bank in dir and a Session prepared as start-up prepares it: ReferenceBound
// read from so_rl0.ban, the bank map opened when present.
struct TestSession {
  explicit TestSession(const std::string& bank_dir, bool has_pointer = false);
  ~TestSession();
  TestScreen screen;
  TestBank bank;
  BrowseSession session;
  Ui& ui() { return screen.ui; }
  VirtualTerminal& terminal() { return screen.terminal; }
};

// Readies session, which runs on ui, with the start-up values of prepared, for a rig that runs
// the screen under test on a Ui and Session of its own: ReferenceBound taken over, scans polling
// without pause, the window stack initialised.
void AdoptStartUp(TestSession& prepared, Ui& ui, Session& session);

}  // namespace velmorandet::testing
