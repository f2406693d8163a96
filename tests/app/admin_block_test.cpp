#include "app/admin_block.h"

#include <crypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/app_test_harness.h"
#include "app/startup.h"
#include "base/admin_passwords.h"
#include "base/text_util.h"
#include "browse/bank_map_browser.h"
#include "gtest/gtest.h"
#include "support/directory_names.h"
#include "support/fifo_guard.h"
#include "support/file_nodes.h"
#include "support/file_size_limit.h"
#include "ui/prompts.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

constexpr std::string_view kAdministrator = "ravensky";  // eight letters: no Enter needed
constexpr std::string_view kOperator = "lintel";
constexpr std::string_view kSecondLevel = "mossy";
constexpr std::string_view kWrongAlert = " Wrong.. Wait or reboot computer..";

std::string ConfigWithAllThreeRoles() {
  std::string config = "# administrator block\n";
  config += "administrator = " + HashPassword(kAdministrator) + "\n";
  config += "operator = " + HashPassword(kOperator) + "\n\n";
  config += "second-level = " + HashPassword(kSecondLevel) + "  # the operator's second step\n";
  return config;
}

// A moment without input, so that the screen waiting for the next key is shown (and recorded).
void Pause(VirtualTerminal& terminal) { terminal.AddIdle(1); }

// Chooses SYSTEM in the main menu (Up from the first line wraps to QUIT, once more to SYSTEM)
// and lets the password prompt be seen.
void ChooseSystem(VirtualTerminal& terminal) {
  terminal.AddKeys({kKeyUp, kKeyUp, kKeyEnter});
  Pause(terminal);
}

// Types a password: its characters, then Enter unless it has the eight that end the input.
void TypePassword(VirtualTerminal& terminal, std::string_view password) {
  terminal.AddText(password);
  if (static_cast<int>(password.size()) < kMaxPasswordLength) terminal.AddKey(kKeyEnter);
  Pause(terminal);
}

// SYSTEM, the administrator password and Enter on MAP.
void QueueMapByAdministrator(VirtualTerminal& terminal) {
  ChooseSystem(terminal);
  TypePassword(terminal, kAdministrator);
  terminal.AddKey(kKeyEnter);
}

bool AnyScreenHolds(const PresentRecorder& presents, std::string_view text) {
  for (const std::string& screen : presents.screens) {
    if (screen.find(text) != std::string::npos) return true;
  }
  return false;
}

// The clock time of the first screen that shows text; -1 when none does.
std::int64_t FirstShownAt(const PresentRecorder& presents, std::string_view text) {
  for (std::size_t i = 0; i < presents.screens.size(); ++i) {
    if (presents.screens[i].find(text) != std::string::npos) return presents.times_ms[i];
  }
  return -1;
}

void ExpectScreenClearedToBlack(const AppHarness& h) {
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) {
      const Cell cell = h.app.ui.console.At(x, y);
      ASSERT_EQ(cell.ch, ' ') << x << "," << y;
      ASSERT_EQ(cell.attr & 0x70, 0) << "background 0 at " << x << "," << y;
    }
  }
}

class AdminBlockTest : public ::testing::Test {
 protected:
  AdminBlockTest() : bank_(NumberedReferences(5)), h_(bank_.dir()) {
    WriteFileBytes(h_.app.admin_config_path, ConfigWithAllThreeRoles(), 0600);
  }
  std::string MapPath() const { return h_.work.path() + "BANK1.MAP"; }
  bool MapWritten() const { return access(MapPath().c_str(), F_OK) == 0; }

  FixtureBank bank_;
  AppHarness h_;
};

TEST_F(AdminBlockTest, AdministratorPasswordRunsMapAtOnceAndTheProgramEnds) {
  PresentRecorder presents(h_.terminal, h_.clock);
  ChooseSystem(h_.terminal);
  TypePassword(h_.terminal, kAdministrator);
  h_.terminal.AddKey(kKeyEnter);  // on "  MAP"

  EXPECT_EQ(RunApp(h_.app), 1);

  EXPECT_TRUE(AnyScreenHolds(presents, " Bank administrators block "));
  EXPECT_TRUE(AnyScreenHolds(presents, " 1st level password->"));
  EXPECT_TRUE(AnyScreenHolds(presents, "  MAP"));
  EXPECT_TRUE(AnyScreenHolds(presents, " Wait, it takes some time..."));
  EXPECT_TRUE(AnyScreenHolds(presents, " BANK1.MAP ready!"));
  EXPECT_FALSE(AnyScreenHolds(presents, kAdministrator)) << "the password is never echoed";
  EXPECT_EQ(h_.terminal.Bells(), 1);
  EXPECT_EQ(ReadWholeFile(MapPath()).size(), 1800u) << "one page for ReferenceBound 7";
  EXPECT_TRUE(h_.terminal.ScriptExhausted());
  EXPECT_EQ(WindowDepth(h_.ui()), 0);
  ExpectScreenClearedToBlack(h_);
}

TEST_F(AdminBlockTest, BlockPanelIsBlackOnRedWithItsTitleAndFooter) {
  ASSERT_EQ(InitWindows(h_.ui()), 1);
  std::string frame_rows;
  std::uint8_t attr = 0;
  h_.terminal.on_present = [&](const Console& console) {
    if (!frame_rows.empty() || RowText(console, 15, 15, 35) != " 1st level password->") return;
    frame_rows = RowText(console, 14) + "\n" + RowText(console, 22);  // title, footer
    attr = console.At(15, 15).attr;
  };
  Pause(h_.terminal);
  EXPECT_EQ(AdministratorBlock(h_.app), 1);  // then the script is empty: Esc ends the password
  EXPECT_NE(frame_rows.find(" Bank administrators block "), std::string::npos) << frame_rows;
  EXPECT_NE(frame_rows.find(" Esc - exit"), std::string::npos) << frame_rows;
  EXPECT_EQ(attr, 0x04) << "red on black";
  EXPECT_EQ(WindowDepth(h_.ui()), 0);
}

// Every way through the block; all of them end the program with status 1.
TEST_F(AdminBlockTest, PasswordPathsDecideWhetherTheMapIsBuilt) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // each answer, followed by Enter unless it is eight long
    std::vector<KeyCode> map_keys;   // keys on "  MAP" after the first answer
    bool map_built;
    const char* alert;  // "" when none
  } cases[] = {
      {"empty first password", {""}, {}, false, ""},
      {"administrator, Esc on MAP", {std::string(kAdministrator)}, {kKeyEsc}, false, ""},
      {"administrator, other keys ignored",
       {std::string(kAdministrator)},
       {KeyForChar('m'), kKeyDown, kKeyEnter},
       true,
       ""},
      {"operator and second level",
       {std::string(kOperator), std::string(kSecondLevel)},
       {kKeyEnter},
       true,
       ""},
      {"operator, Esc on MAP", {std::string(kOperator)}, {kKeyEsc}, false, ""},
      {"operator, empty second level", {std::string(kOperator), ""}, {kKeyEnter}, false, ""},
      {"operator, wrong second level",
       {std::string(kOperator), "mossx"},
       {kKeyEnter},
       false,
       " Error!"},
      {"operator, first-level password as second",
       {std::string(kOperator), std::string(kOperator)},
       {kKeyEnter},
       false,
       " Error!"},
      {"wrong first password", {"guess"}, {}, false, kWrongAlert.data()},
      {"second-level password as first",
       {std::string(kSecondLevel)},
       {},
       false,
       kWrongAlert.data()},
      {"a beginning of the administrator password", {"ravensk"}, {}, false, kWrongAlert.data()},
      {"the operator password and more", {"lintelab"}, {}, false, kWrongAlert.data()},
      {"the operator password in capitals", {"LINTEL"}, {}, false, kWrongAlert.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness h(bank_.dir());
    WriteFileBytes(h.app.admin_config_path, ConfigWithAllThreeRoles(), 0600);
    PresentRecorder presents(h.terminal, h.clock);
    ChooseSystem(h.terminal);
    for (std::size_t i = 0; i < c.typed.size(); ++i) {
      TypePassword(h.terminal, c.typed[i]);
      if (i == 0) {
        for (const KeyCode key : c.map_keys) h.terminal.AddKey(key);
        Pause(h.terminal);
      }
    }

    EXPECT_EQ(RunApp(h.app), 1);

    const std::string map_path = h.work.path() + "BANK1.MAP";
    EXPECT_EQ(access(map_path.c_str(), F_OK) == 0, c.map_built);
    EXPECT_EQ(AnyScreenHolds(presents, " BANK1.MAP ready!"), c.map_built);
    EXPECT_EQ(h.terminal.Bells(), c.map_built ? 1 : 0);
    for (const std::string_view alert : {std::string_view(" Error!"), kWrongAlert}) {
      EXPECT_EQ(AnyScreenHolds(presents, alert), alert == c.alert) << alert;
    }
    EXPECT_EQ(AnyScreenHolds(presents, " 2nd level password->"),
              c.typed.size() > 1 && !c.map_keys.empty() && c.map_keys[0] == kKeyEnter);
    for (const std::string& typed : c.typed) {
      if (!typed.empty()) {
        EXPECT_FALSE(AnyScreenHolds(presents, typed)) << "echoed " << typed;
      }
    }
    EXPECT_EQ(WindowDepth(h.ui()), 0);
  }
}

TEST_F(AdminBlockTest, WrongPasswordWaitsAThousandSecondsWithoutReadingKeys) {
  PresentRecorder presents(h_.terminal, h_.clock);
  ChooseSystem(h_.terminal);
  TypePassword(h_.terminal, "guess");
  h_.terminal.AddKey(KeyForChar('q'));        // closes the alert
  h_.terminal.AddKeys({kKeyEsc, kKeyEnter});  // typed during the wait

  EXPECT_EQ(RunApp(h_.app), 1);

  const std::int64_t alert_at = FirstShownAt(presents, kWrongAlert);
  ASSERT_GE(alert_at, 0);
  EXPECT_GE(h_.clock.NowMs() - alert_at, kWrongPasswordWaitSeconds * 1000LL);
  EXPECT_LT(h_.clock.NowMs() - alert_at, (kWrongPasswordWaitSeconds + 10) * 1000LL);
  EXPECT_EQ(h_.terminal.PendingItems(), 2) << "no key is read during the wait";
  EXPECT_FALSE(MapWritten());
  EXPECT_EQ(WindowDepth(h_.ui()), 0);
  ExpectScreenClearedToBlack(h_);
}

TEST_F(AdminBlockTest, ConfigurationThatOthersCanWriteIsIgnoredWithAMessage) {
  for (const mode_t mode : {0666, 0620, 0602}) {
    SCOPED_TRACE(mode);
    AppHarness h(bank_.dir());
    WriteFileBytes(h.app.admin_config_path, ConfigWithAllThreeRoles(), mode);
    PresentRecorder presents(h.terminal, h.clock);
    QueueMapByAdministrator(h.terminal);

    EXPECT_EQ(RunApp(h.app), 1);

    EXPECT_TRUE(AnyScreenHolds(presents, NoPasswordsAlert(h.app.admin_config_path)));
    EXPECT_FALSE(AnyScreenHolds(presents, kWrongAlert));
    EXPECT_EQ(access((h.work.path() + "BANK1.MAP").c_str(), F_OK), -1);
    EXPECT_NE(h.app.exit_error.find(h.app.admin_config_path + ": writable by group or others"),
              std::string::npos)
        << h.app.exit_error;
  }
}

TEST_F(AdminBlockTest, WithoutAConfigurationNoPasswordIsAccepted) {
  unlink(h_.app.admin_config_path.c_str());
  PresentRecorder presents(h_.terminal, h_.clock);
  QueueMapByAdministrator(h_.terminal);

  EXPECT_EQ(RunApp(h_.app), 1);

  EXPECT_TRUE(AnyScreenHolds(presents, NoPasswordsAlert(h_.app.admin_config_path)));
  EXPECT_FALSE(AnyScreenHolds(presents, kWrongAlert));
  EXPECT_FALSE(MapWritten());
  EXPECT_NE(h_.app.exit_error.find("velmorandet-passwd"), std::string::npos) << h_.app.exit_error;
}

TEST_F(AdminBlockTest, RoleWithoutAHashAcceptsNothing) {
  WriteFileBytes(h_.app.admin_config_path,
                 "administrator = " + HashPassword(kAdministrator) + "\noperator =\n", 0600);
  PresentRecorder presents(h_.terminal, h_.clock);
  ChooseSystem(h_.terminal);
  TypePassword(h_.terminal, kOperator);
  h_.terminal.AddKey(kKeyEnter);

  EXPECT_EQ(RunApp(h_.app), 1);

  EXPECT_TRUE(AnyScreenHolds(presents, kWrongAlert));
  EXPECT_FALSE(AnyScreenHolds(presents, "  MAP"));
}

// Configurations under which no first-level password can be checked: the block says so at once,
// asks for no password, skips the wait and ends as it always does.
TEST_F(AdminBlockTest, WithoutACheckablePasswordTheBlockSaysWhyAtOnce) {
  struct Case {
    const char* name;
    std::string config;  // absent when empty
    mode_t mode;
    const char* exit_reason;  // on standard error besides the line naming velmorandet-passwd
  } cases[] = {
      {"no file", "", 0600, ""},
      {"writable by its group", ConfigWithAllThreeRoles(), 0660, "writable by group or others"},
      {"comments only", "# passwords to come\n", 0600, ""},
      {"roles without hashes", "administrator =\noperator =\n", 0600, ""},
      {"only the second level", "second-level = " + HashPassword(kSecondLevel) + "\n", 0600, ""},
      {"locked hashes", "administrator = *\noperator = !" + HashPassword(kOperator) + "\n", 0600,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness h(bank_.dir());
    const std::string& path = h.app.admin_config_path;
    if (!c.config.empty()) WriteFileBytes(path, c.config, c.mode);
    PresentRecorder presents(h.terminal, h.clock);
    ChooseSystem(h.terminal);

    EXPECT_EQ(RunApp(h.app), 1);

    const std::int64_t alert_at = FirstShownAt(presents, NoPasswordsAlert(path));
    ASSERT_GE(alert_at, 0);
    EXPECT_LE(h.clock.NowMs() - alert_at, kAlertMs + 1000) << "no wait after the alert";
    EXPECT_TRUE(AnyScreenHolds(presents, " Esc - exit")) << "inside the block's panel";
    EXPECT_FALSE(AnyScreenHolds(presents, " 1st level password->"));
    EXPECT_FALSE(AnyScreenHolds(presents, kWrongAlert));
    EXPECT_NE(h.app.exit_error.find("no administrator passwords are set in " + path +
                                    "; velmorandet-passwd sets them"),
              std::string::npos)
        << h.app.exit_error;
    EXPECT_NE(h.app.exit_error.find(c.exit_reason), std::string::npos) << h.app.exit_error;
    EXPECT_FALSE(access((h.work.path() + "BANK1.MAP").c_str(), F_OK) == 0);
    EXPECT_EQ(WindowDepth(h.ui()), 0);
    ExpectScreenClearedToBlack(h);
  }
}

// The rightmost column of row 14 holding a top right corner: the alert's frame, right of the
// block's panel.
int RightmostCornerOnRow14(const Console& console) {
  constexpr std::uint8_t kTopRightCorner = 0xBB;
  for (int x = kScreenWidth; x >= 1; --x) {
    if (console.At(x, 14).ch == kTopRightCorner) return x;
  }
  return 0;
}

TEST_F(AdminBlockTest, NoPasswordsAlertNamesTheFileAndFitsTheScreen) {
  struct Case {
    std::string path;
    std::string shown_name;
  } cases[] = {
      {"/home/u/.config/velmorandet/admin.conf", "admin.conf"},
      {"/etc/vm-admin.conf", "vm-admin.conf"},
      {"/srv/block/the-administrators-own-settings.conf", "...tings.conf"},
      {"", "admin.conf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string alert = NoPasswordsAlert(c.path);
    EXPECT_EQ(alert, " No passwords in " + c.shown_name + "; velmorandet-passwd sets them");

    AppHarness h(bank_.dir());
    h.app.admin_config_path = c.path;
    std::string alert_row;
    int frame_right = 0;
    h.terminal.on_present = [&](const Console& console) {
      const std::string row = RowText(console, 15);
      if (row.find(" No passwords in ") == std::string::npos) return;
      alert_row = row;
      frame_right = RightmostCornerOnRow14(console);
    };
    ChooseSystem(h.terminal);
    EXPECT_EQ(RunApp(h.app), 1);
    EXPECT_NE(alert_row.find(alert), std::string::npos)
        << "the whole alert on its row: " << alert_row;
    EXPECT_LE(frame_right, kScreenWidth - 2) << "the window and its shadow on the screen";
  }
}

TEST_F(AdminBlockTest, ConfigurationThatIsAFifoIsNotWaitedOn) {
  ScopedFifo fifo(h_.app.admin_config_path);
  ASSERT_TRUE(fifo.made());
  PresentRecorder presents(h_.terminal, h_.clock);
  ChooseSystem(h_.terminal);
  int status = 0;
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { status = RunApp(h_.app); }))
      << "the block waited in open()";
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(AnyScreenHolds(presents, NoPasswordsAlert(h_.app.admin_config_path)));
  EXPECT_NE(h_.app.exit_error.find(h_.app.admin_config_path + ": not a regular file"),
            std::string::npos)
      << h_.app.exit_error;
}

TEST_F(AdminBlockTest, WeakHashStillOpensTheBlockAndAsksForARewrite) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  ASSERT_NE(crypt_gensalt_rn("$1$", 0, nullptr, 0, setting, sizeof setting), nullptr);
  const char* md5 = crypt(std::string(kAdministrator).c_str(), setting);
  ASSERT_NE(md5, nullptr);
  WriteFileBytes(h_.app.admin_config_path, std::string("administrator = ") + md5 + "\n", 0600);
  PresentRecorder presents(h_.terminal, h_.clock);
  QueueMapByAdministrator(h_.terminal);

  EXPECT_EQ(RunApp(h_.app), 1);

  EXPECT_TRUE(AnyScreenHolds(presents, " BANK1.MAP ready!"));
  EXPECT_TRUE(MapWritten());
  EXPECT_NE(h_.app.exit_error.find("weak md5crypt hash; rewrite it with velmorandet-passwd "
                                   "administrator"),
            std::string::npos)
      << h_.app.exit_error;
}

TEST_F(AdminBlockTest, UncreatableMapFileIsReportedNotCalledReady) {
  h_.app.map_output_dir = h_.work.path() + "missing-directory/";
  PresentRecorder presents(h_.terminal, h_.clock);
  QueueMapByAdministrator(h_.terminal);

  EXPECT_EQ(RunApp(h_.app), 1);

  EXPECT_TRUE(AnyScreenHolds(presents, kMapNotWritten));
  EXPECT_FALSE(AnyScreenHolds(presents, " BANK1.MAP ready!"));
  EXPECT_EQ(h_.terminal.Bells(), 0);
}

TEST_F(AdminBlockTest, MapFileThatIsAFifoIsNotWrittenNorWaitedOn) {
  ScopedFifo fifo(MapPath());
  ASSERT_TRUE(fifo.made());
  PresentRecorder presents(h_.terminal, h_.clock);
  QueueMapByAdministrator(h_.terminal);

  int status = 0;
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { status = RunApp(h_.app); }))
      << "MAP waited in open()";

  EXPECT_EQ(status, 1);
  EXPECT_TRUE(AnyScreenHolds(presents, kMapNotWritten));
  EXPECT_FALSE(AnyScreenHolds(presents, " BANK1.MAP ready!"));
  struct stat info {};
  ASSERT_EQ(lstat(MapPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is left as it was";
}

// Someone may leave a link named BANK1.MAP where the administrator runs MAP: the link is
// replaced by the map, and the file it leads to is not touched.
TEST_F(AdminBlockTest, MapFileThatIsALinkIsReplacedNotWrittenThrough) {
  const std::string precious = h_.work.path() + "precious.txt";
  WriteFileBytes(precious, "not a map\n", 0600);
  ASSERT_EQ(symlink("precious.txt", MapPath().c_str()), 0);
  const std::vector<std::string> before = DirectoryNames(h_.work.path());
  PresentRecorder presents(h_.terminal, h_.clock);
  QueueMapByAdministrator(h_.terminal);

  EXPECT_EQ(RunApp(h_.app), 1);

  EXPECT_TRUE(AnyScreenHolds(presents, " BANK1.MAP ready!"));
  EXPECT_EQ(ReadWholeFile(precious), "not a map\n");
  EXPECT_EQ(NodeType(MapPath()), static_cast<mode_t>(S_IFREG));
  EXPECT_EQ(ReadWholeFile(MapPath()).size(), 1800u);
  EXPECT_EQ(DirectoryNames(h_.work.path()), before) << "no temporary file left";
}

// A map that cannot be written in full (a full disk) leaves the map that was there.
TEST_F(AdminBlockTest, FailedMapBuildKeepsTheOldMap) {
  const std::string old_map(1800, 'Z');
  WriteFileBytes(MapPath(), old_map, 0600);
  const std::vector<std::string> before = DirectoryNames(h_.work.path());
  PresentRecorder presents(h_.terminal, h_.clock);
  QueueMapByAdministrator(h_.terminal);
  {
    ScopedFileSizeLimit limit(1000);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(RunApp(h_.app), 1);
  }
  EXPECT_TRUE(AnyScreenHolds(presents, kMapNotWritten));
  EXPECT_EQ(ReadWholeFile(MapPath()), old_map);
  EXPECT_EQ(DirectoryNames(h_.work.path()), before) << "no temporary file left";
}

// A bank of 900 references (ReferenceBound 902) whose index names start with different letters,
// one of them with an empty index record.
class BankMapBuildTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t kEmptyIndexRecord = 500;

  static std::vector<SourceReference> References() {
    std::vector<SourceReference> refs = NumberedReferences(900);
    for (std::size_t i = 0; i < refs.size(); ++i) {
      refs[i].id = Format("%cR%04zu", FirstLetterOf(static_cast<std::int32_t>(i) + 2), i + 2);
      refs[i].journal = Format("J. Map Biol. %zu:1-2(1991)", i + 1);
    }
    return refs;
  }
  static char FirstLetterOf(std::int32_t r) { return static_cast<char>('A' + r % 26); }

  // The cell MAP must write for reference r.
  static std::uint8_t ExpectedCharacter(std::int32_t r) {
    if (r < 2 || r >= 902 || r == kEmptyIndexRecord) return '-';
    return static_cast<std::uint8_t>(FirstLetterOf(r));
  }

  BankMapBuildTest() : bank_(References()) {
    PatchRecord(bank_.dir() + "ind0.ban", kEmptyIndexRecord, 0);
    // Whatever map the bank had is replaced, whatever its letter case.
    WriteFileBytes(bank_.dir() + "bank1.map", std::string(3 * 1800, 'Z'), 0644);
  }

  FixtureBank bank_;
};

TEST_F(BankMapBuildTest, MapOfTwoPagesHoldsTheFirstLettersAndIsWhatTheBrowserShows) {
  {
    AppHarness h(bank_.dir());
    WriteFileBytes(h.app.admin_config_path, ConfigWithAllThreeRoles(), 0600);
    h.app.map_output_dir = bank_.dir();  // the program runs in the bank directory
    std::vector<Console> ready;
    h.terminal.on_present = [&ready](const Console& console) {
      if (RowText(console, 19).find(" BANK1.MAP ready!") != std::string::npos) {
        ready.push_back(console);
      }
    };
    QueueMapByAdministrator(h.terminal);
    ASSERT_EQ(RunApp(h.app), 1);
    EXPECT_EQ(h.app.session.map.page_count, 2);
    // The block's text area starts at column 15, row 15; the last figures stay on its row 3:
    // page 1, cell 899, and the letter of the last reference read (901, cell 0 of page 1).
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(RowText(ready[0], 16, 15, 45), " Wait, it takes some time...   ");
    EXPECT_EQ(RowText(ready[0], 17, 16, 30), "    1     899  ");
    EXPECT_EQ(ready[0].At(39, 17).ch, ExpectedCharacter(901));
    EXPECT_EQ(RowText(ready[0], 19, 16, 32), " BANK1.MAP ready!");
    EXPECT_EQ(access((bank_.dir() + "BANK1.MAP").c_str(), F_OK), -1)
        << "the existing bank1.map is replaced under its own name";
  }

  const std::string map = ReadWholeFile(bank_.dir() + "bank1.map");
  ASSERT_EQ(map.size(), 2u * 1800u);
  for (std::int32_t r = 1; r <= 1800; ++r) {
    const std::size_t at = 2 * static_cast<std::size_t>(r - 1);
    ASSERT_EQ(static_cast<std::uint8_t>(map[at]), ExpectedCharacter(r)) << "reference " << r;
    ASSERT_EQ(map[at + 1], 3) << "reference " << r;
  }

  // The next start finds the new map, and the browser shows its cells page by page.
  AppHarness next(bank_.dir());
  ASSERT_EQ(StartUp(next.app), kStartUpDone);
  ASSERT_TRUE(next.app.session.map.available);
  // The last screen of each page, told apart by the number beside the first map row.
  std::vector<Console> pages(2);
  std::vector<bool> seen(2, false);
  next.terminal.on_present = [&](const Console& console) {
    for (int p = 0; p < 2; ++p) {
      if (RowText(console, 9, 8, 13) == Format(" %5d", 900 * p + 1)) {
        pages[p] = console;
        seen[p] = true;
      }
    }
  };
  Pause(next.terminal);
  next.terminal.AddKey(kKeyPgDn);
  Pause(next.terminal);
  next.terminal.AddKey(kKeyEsc);
  BrowseBankMap(next.app.session, next.app.session.object_list, kListCapacity);
  for (int p = 0; p < 2; ++p) {
    ASSERT_TRUE(seen[p]) << "page " << p << " was never shown";
    for (int j = 0; j < 900; ++j) {
      const std::int32_t r = 900 * p + j + 1;
      ASSERT_EQ(pages[p].At(16 + j % 60, 9 + j / 60).ch, ExpectedCharacter(r))
          << "page " << p << ", reference " << r;
    }
  }
}

}  // namespace
}  // namespace velmorandet::testing
