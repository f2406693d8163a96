// The program as a whole on a fixture bank: start-up, the main loop and the commands wired to it.
#include "app/app.h"

#include <string>
#include <vector>

#include "app/app_test_harness.h"
#include "gtest/gtest.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

// A moment without input, so that the screen waiting for the next key is shown (and recorded).
void Pause(VirtualTerminal& terminal) { terminal.AddIdle(1); }

void Repeat(VirtualTerminal& terminal, KeyCode key, int times) {
  for (int i = 0; i < times; ++i) terminal.AddKey(key);
}

int ScreensHolding(const PresentRecorder& presents, std::string_view text) {
  int count = 0;
  for (const std::string& screen : presents.screens)
    count += screen.find(text) != std::string::npos;
  return count;
}

class AppTest : public ::testing::Test {
 protected:
  AppTest() : bank_(NumberedReferences(20)), h_(bank_.dir()), presents_(h_.terminal, h_.clock) {}

  // In the bank map, moves from reference 1 to reference r on the first row and adds it.
  void AddFromMap(std::int32_t r) {
    Pause(h_.terminal);
    Repeat(h_.terminal, kKeyRight, r - 1);
    h_.terminal.AddKey(kKeyIns);
    h_.terminal.AddKey(kKeyEsc);
  }

  FixtureBank bank_;
  AppHarness h_;
  PresentRecorder presents_;
};

TEST_F(AppTest, MappingAnswerOfChangeBufferOpensTheBankMap) {
  Repeat(h_.terminal, kKeyDown, 4);  // CHANGE_BUFFER
  h_.terminal.AddKey(kKeyEnter);
  h_.terminal.AddKeys({kKeyDown, kKeyEnter});  // Add reference numbers to buffer
  h_.terminal.AddKey(kKeyEnter);               // an empty number: mapping
  AddFromMap(5);
  h_.terminal.AddKey(kKeyEsc);       // leaves the add dialog
  Repeat(h_.terminal, kKeyDown, 6);  // QUIT
  h_.terminal.AddKey(kKeyEnter);

  EXPECT_EQ(RunApp(h_.app), 0);

  EXPECT_GE(ScreensHolding(presents_, " Bank MAP "), 1);
  ASSERT_EQ(h_.app.session.buffer.Count(), 1);
  EXPECT_EQ(h_.app.session.buffer.At(1), 5);
  EXPECT_TRUE(h_.terminal.ScriptExhausted());
}

TEST_F(AppTest, MappingAnswerOfShowObjectOpensTheBankMap) {
  h_.terminal.AddKeys({kKeyDown, kKeyEnter});  // SHOW_OBJECT
  h_.terminal.AddKey(kKeyEnter);               // an empty reference number: mapping
  AddFromMap(3);
  h_.terminal.AddKeys({kKeyUp, kKeyUp, kKeyEnter});  // QUIT

  EXPECT_EQ(RunApp(h_.app), 0);

  EXPECT_GE(ScreensHolding(presents_, " Bank MAP "), 1);
  ASSERT_EQ(h_.app.session.buffer.Count(), 1);
  EXPECT_EQ(h_.app.session.buffer.At(1), 3);
  EXPECT_TRUE(h_.terminal.ScriptExhausted());
}

TEST_F(AppTest, WithoutABankMapTheMappingAnswerSaysSo) {
  BuildOptions options;
  options.bank_map = false;
  FixtureBank bank(NumberedReferences(20), options);
  AppHarness h(bank.dir());
  PresentRecorder presents(h.terminal, h.clock);
  h.terminal.AddKeys({kKeyDown, kKeyEnter});  // SHOW_OBJECT
  h.terminal.AddKey(kKeyEnter);               // an empty reference number
  Pause(h.terminal);
  h.terminal.AddKeys({kKeyEsc, kKeyEsc});  // the alert, then the prompt
  h.terminal.AddKeys({kKeyUp, kKeyUp, kKeyEnter});

  EXPECT_EQ(RunApp(h.app), 0);

  EXPECT_GE(ScreensHolding(presents, "No maps found!"), 1);
  EXPECT_EQ(ScreensHolding(presents, " Bank MAP "), 0);
}

}  // namespace
}  // namespace velmorandet::testing
