#include "app/admin_block.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/admin_passwords.h"
#include "app/main_loop.h"
#include "bank/bank_map.h"
#include "bank/field_kind.h"
#include "base/replacing_file.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr const char* kMapOutputName = "BANK1.MAP";

// A password held only as long as needed, wiped when it goes.
class Secret {
 public:
  explicit Secret(std::string text) : text_(std::move(text)) {}
  ~Secret() { explicit_bzero(text_.data(), text_.size()); }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

// Step 1 of the build: the file made anew holding the page buffer as it is. It is written under
// a temporary name and renamed over path only when the whole map is written; a symbolic link
// under the name is replaced, never written through. False when the file cannot be made, or
// path holds something other than a regular file (a FIFO there is never waited on).
bool CreateMapFile(ReplacingFile& file, const std::string& path,
                   const std::vector<std::uint8_t>& page) {
  ReplaceOptions options;
  options.replace_link = true;
  options.mode = 0644;
  return file.Prepare(path, options) == ReplaceCheck::kReplaceable && file.Open() &&
         file.WriteAt(0, page);
}

// The line "  MAP" and the selector on it: true on Enter, false on Esc; other keys are ignored.
bool ChooseMap(Ui& ui) {
  ui.console.ClearWindow();
  ui.console.Put("  MAP");
  ui.console.GotoXY(1, 1);
  return SelectRowWithEnter(ui) != 0;
}

void RunMapBuild(App& app, bool clear_first) {
  Ui& ui = app.ui;
  if (clear_first) ui.console.ClearWindow();
  ui.console.Put("\n\r Wait, it takes some time...\n\r");
  if (!BuildBankMap(app.session, BankMapOutputPath(app.map_output_dir))) {
    ShowAlert(ui, kMapNotWritten);
    return;
  }
  ui.console.Put(" BANK1.MAP ready!");
  PresentScreen(ui);
  ui.terminal.Bell();
}

// Blocks for the given time on the clock; input is not read meanwhile.
void WaitWithoutKeys(Clock& clock, int seconds) {
  const std::int64_t end = clock.NowMs() + std::int64_t{seconds} * 1000;
  for (std::int64_t now = clock.NowMs(); now < end; now = clock.NowMs()) {
    clock.SleepMs(static_cast<int>(std::min<std::int64_t>(end - now, 1000)));
  }
}

// The configuration file's name as the alert shows it: its last part, cut at the front to fit.
std::string ShownConfigName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name = "admin.conf";
  if (name.size() > kMaxShownConfigName) {
    name = "..." + name.substr(name.size() - (kMaxShownConfigName - 3));
  }
  return name;
}

// The block's dialogue inside its panel; returns when the block is to end.
void RunBlock(App& app) {
  Ui& ui = app.ui;
  std::string warnings;
  const AdminPasswords passwords = LoadAdminPasswords(app.admin_config_path, &warnings);
  app.exit_error += warnings;
  if (!FirstLevelPasswordsSet(passwords)) {
    app.exit_error +=
        "velmorandet: no administrator passwords are set in " +
        (app.admin_config_path.empty() ? std::string("(no path)") : app.admin_config_path) +
        "; velmorandet-passwd sets them\n";
    ShowAlert(ui, NoPasswordsAlert(app.admin_config_path));
    return;
  }

  ui.console.Put(" 1st level password->");
  const Secret first(ReadPassword(ui));
  if (first.empty()) return;

  if (PasswordMatches(first.text(), passwords.Hash(AdminRole::kAdministrator))) {
    if (ChooseMap(ui)) RunMapBuild(app, false);
    return;
  }
  if (PasswordMatches(first.text(), passwords.Hash(AdminRole::kOperator))) {
    if (!ChooseMap(ui)) return;
    ui.console.ClearWindow();
    ui.console.Put(" 2nd level password->");
    const Secret second(ReadPassword(ui));
    if (second.empty()) return;
    if (!PasswordMatches(second.text(), passwords.Hash(AdminRole::kSecondLevel))) {
      ShowAlert(ui, " Error!");
      return;
    }
    RunMapBuild(app, true);
    return;
  }
  ShowAlert(ui, " Wrong.. Wait or reboot computer..");
  PresentScreen(ui);
  WaitWithoutKeys(ui.clock, kWrongPasswordWaitSeconds);
}

}  // namespace

std::string ReadPassword(Ui& ui) {
  std::string typed;
  while (static_cast<int>(typed.size()) < kMaxPasswordLength) {
    const KeyCode key = WaitEvent(ui, ui.console.WhereX(), ui.console.WhereY());
    if (key == kKeyEnter) break;
    if (key == kKeyEsc) {
      explicit_bzero(typed.data(), typed.size());
      return "";
    }
    if (key == kKeyBackspace) {
      if (!typed.empty()) typed.pop_back();
      continue;
    }
    const std::uint8_t ch = KeyChar(key);
    if (ch >= 32 && ch <= 126) typed.push_back(static_cast<char>(ch));
  }
  return typed;
}

std::string NoPasswordsAlert(const std::string& config_path) {
  return " No passwords in " + ShownConfigName(config_path) + "; velmorandet-passwd sets them";
}

std::string BankMapOutputPath(const std::string& dir) {
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  std::string name = kMapOutputName;
  if (DIR* listing = opendir(prefix.empty() ? "." : prefix.c_str()); listing != nullptr) {
    while (const dirent* entry = readdir(listing)) {
      if (strcasecmp(entry->d_name, kBankMapFile) == 0) {
        name = entry->d_name;
        break;
      }
    }
    closedir(listing);
  }
  return prefix + name;
}

int BuildBankMap(BrowseSession& session, const std::string& path) {
  Ui& ui = session.ui;
  std::vector<std::uint8_t>& page = session.map.page_buffer;
  page.resize(kMapPageBytes);
  ReplacingFile file;
  if (!CreateMapFile(file, path, page)) return 0;

  const BankMapCells cells(session.bank.bank(), session.reference_bound);
  bool written = true;
  for (int p = 0; written && p < session.map.page_count; ++p) {
    ui.console.GotoXY(2, 3);
    ui.console.Printf("%5d  ", p);
    for (int j = 0; written && j < kMapPageCells; ++j) {
      ui.console.GotoXY(10, 3);
      ui.console.Printf("%5d  ", j);
      const std::uint8_t ch = cells.FillCell(page, p, j);
      if (ch != '-') {
        ui.console.GotoXY(25, 3);
        ui.console.Printf("%c", ch);
      }
      written = file.WriteAt(static_cast<std::uint64_t>(p) * kMapPageBytes, page);
      ScanKeyWaiting(ui);  // shows the progress figures now and then
    }
  }
  written = written && file.Commit();
  ui.console.GotoXY(2, 5);
  return written ? 1 : 0;
}

int AdministratorBlock(App& app) {
  Ui& ui = app.ui;
  {
    const WindowScope panel(ui, 15, 65, 15, 20, 0, 4, " Esc - exit", " Bank administrators block ");
    if (panel.opened()) RunBlock(app);
  }
  app.main_menu.reset();  // the program ends
  ClearScreenAtEnd(ui);
  return 1;
}

}  // namespace velmorandet
