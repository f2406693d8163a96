#include "app_session_target.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "bank_image.h"
#include "ui/clock.h"
#include "ui/key_codes.h"
#include "ui/virtual_terminal.h"

namespace velmorandet::fuzz {
namespace {

namespace fs = std::filesystem;

const std::array<KeyCode, 24> kKeys = {
    kKeyEnter, kKeyEsc,  kKeyUp,   kKeyDown, kKeyLeft,  kKeyRight, kKeyPgUp, kKeyPgDn,
    kKeyHome,  kKeyEnd,  kKeyF1,   kKeyIns,  kKeyDel,   kKeyBackspace, KeyForChar('Y'),
    KeyForChar('N'), KeyForChar('y'), KeyForChar(' '), KeyForChar('A'), KeyForChar('-'),
    KeyForChar('1'), KeyForChar('2'), KeyForChar('*'), KeyForChar('.')};
constexpr int kEscapesPerRound = 30;
constexpr int kEndingRounds = 200;

// The user's side once the fuzzed script is over: rounds of Up, Enter and many Esc, which walk
// the main menu upwards, run each command in turn and back out of it, until QUIT (or SYSTEM)
// ends the program. A program still running after kEndingRounds rounds hangs: abort.
class EndingTerminal : public VirtualTerminal {
 public:
  explicit EndingTerminal(FakeClock* clock) : VirtualTerminal(true, clock) {}

  InputEvent PeekInput() override {
    if (!ScriptExhausted()) return VirtualTerminal::PeekInput();
    InputEvent event;
    event.kind = InputEvent::Kind::kKey;
    const int step = ending_step_ % (kEscapesPerRound + 2);
    event.key = step == 0 ? kKeyUp : step == 1 ? kKeyEnter : kKeyEsc;
    return event;
  }
  void PopInput() override {
    if (!ScriptExhausted()) {
      VirtualTerminal::PopInput();
      return;
    }
    if (++ending_step_ > kEndingRounds * (kEscapesPerRound + 2)) {
      std::fprintf(stderr, "fuzz target: the program does not end after its script\n");
      std::abort();
    }
  }
  void WaitForInput(int timeout_ms) override {
    if (!ScriptExhausted()) VirtualTerminal::WaitForInput(timeout_ms);
  }

 private:
  int ending_step_ = 0;
};

class NoShell : public CommandInterpreter {
 public:
  int Run(std::string_view) override { return 0; }
};

// Fills the terminal's script from the bytes: keys, typed characters, clicks (a press, then a
// release, so that no button stays held) and idle periods.
void AddScript(VirtualTerminal& terminal, std::string_view script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(script[i]);
    if (b < 0x80) {
      terminal.AddKey(kKeys[b % kKeys.size()]);
    } else if (b < 0xC0) {
      terminal.AddText(std::string(1, static_cast<char>(b - 0x80 + 0x20)));
    } else if (b < 0xF0) {
      const int column = i + 1 < script.size() ? static_cast<std::uint8_t>(script[++i]) % 80 + 1 : 1;
      const int row = i + 1 < script.size() ? static_cast<std::uint8_t>(script[++i]) % 25 + 1 : 1;
      terminal.AddPointerAtCell(column, row, (b & 3) == 0 ? 1 : b & 3);
      terminal.AddPointerAtCell(column, row, 0);
    } else {
      terminal.AddIdle((b - 0xF0 + 1) * 100);
    }
  }
}

// Enters dir for its lifetime: the files a session writes (number files, print files, the bank
// map) land there.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir) {
    std::error_code ignored;
    previous_ = fs::current_path(ignored);
    fs::create_directories(dir, ignored);
    fs::current_path(dir, ignored);
  }
  ~WorkingDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }

 private:
  fs::path previous_;
};

}  // namespace

int RunAppSession(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() < 2) return 0;
  const std::size_t length = std::min<std::size_t>(
      static_cast<std::uint8_t>(bytes[0]) | static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[1])) << 8,
      bytes.size() - 2);
  const std::string_view script = bytes.substr(2, length);
  const std::string_view image = bytes.substr(2 + length);

  const std::string root = ScratchDirectory() + "session/";
  const std::string bank_dir = root + "VIZAZERI/";
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::create_directories(bank_dir, ignored);
  UnpackBankImage(image, bank_dir);
  const WorkingDirectory work(root + "work/");

  FakeClock clock;
  SilentSpeaker speaker;
  EndingTerminal terminal(&clock);
  AddScript(terminal, script);
  App app(terminal, clock, speaker);
  NoShell shell;
  app.shell = &shell;
  app.ui.scan_poll_interval_ms = 0;
  app.bank_search.candidates = {bank_dir};
  app.bank_search.setting_note = "fuzzed bank";
  app.admin_config_path = root + "admin.conf";
  app.map_output_dir = root + "work/";
  const int status = RunApp(app);
  if (status != 0 && status != 1) {
    std::fprintf(stderr, "fuzz target: exit status %d\n", status);
    std::abort();
  }
  return 0;
}

std::string AppSessionInput(std::string_view script, std::string_view image) {
  std::string input;
  input.push_back(static_cast<char>(script.size() & 0xFF));
  input.push_back(static_cast<char>((script.size() >> 8) & 0xFF));
  input.append(script).append(image);
  return input;
}

}  // namespace velmorandet::fuzz
