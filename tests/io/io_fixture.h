// Shared set-up of the input/output tests: a fixture bank with a session on it, a working
// directory of its own (entered for the test's lifetime), the screens shown while the operation
// ran, and the files of a directory.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/buffer_contents.h"
#include "support/directory_names.h"
#include "support/file_size_limit.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"
#include "support/work_dir.h"
#include "ui/key_codes.h"
#include "ui/virtual_terminal.h"

namespace velmorandet::testing {

// A session on a bank of refs (refs[i] is reference i + 2) that records every screen shown.
class IoFixture {
 public:
  explicit IoFixture(const std::vector<SourceReference>& refs, BuildOptions options = {})
      : bank_(std::make_unique<FixtureBank>(refs, options)),
        test_(std::make_unique<TestSession>(bank_->dir())) {
    test_->terminal().on_present = [this](const Console& console) {
      std::string text = ScreenText(console);
      if (screens_.empty() || screens_.back() != text) screens_.push_back(std::move(text));
    };
  }

  BrowseSession& session() { return test_->session; }
  Ui& ui() { return test_->ui(); }
  VirtualTerminal& terminal() { return test_->terminal(); }
  const std::string& work_dir() const { return work_.path(); }
  bool in_work_dir() const { return work_.entered(); }

  // A moment without input: the screen waiting for the next key is shown, and so recorded.
  // Without it a screen that finds its key already waiting is never shown.
  void Pause() { terminal().AddIdle(1); }
  // Typing, each time after the screen that waits for it has been shown.
  void Type(std::string_view text) {
    Pause();
    terminal().AddText(text);
  }
  void TypeLine(std::string_view text) {
    Type(text);
    terminal().AddKey(kKeyEnter);
  }
  void Fill(std::initializer_list<std::int32_t> numbers) { FillBuffer(session().buffer, numbers); }
  std::vector<std::int32_t> Buffer() { return BufferEntries(session().buffer); }

  // Whether some screen shown so far held text.
  bool Shown(std::string_view text) const {
    return std::any_of(screens_.begin(), screens_.end(),
                       [text](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  void ForgetScreens() { screens_.clear(); }

 private:
  ScopedWorkDir work_;
  std::unique_ptr<FixtureBank> bank_;
  std::unique_ptr<TestSession> test_;
  std::vector<std::string> screens_;
};

}  // namespace velmorandet::testing
