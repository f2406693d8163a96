// Every main-menu command over damaged banks: each bank file of a small sound bank cut short and
// its words replaced by extreme values, one damage at a time, and every command then run through
// the virtual terminal into its deeper screens. Nothing may read outside a file (the sanitizer
// build reports it), overflow, crash or hang (the virtual terminal answers Esc once its script
// runs out and aborts a screen that never ends).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/admin_block.h"
#include "app/app_test_harness.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "browse/dictionary_browser.h"
#include "browse/reference_display.h"
#include "buffer/buffer_commands.h"
#include "buffer/buffer_listing.h"
#include "gtest/gtest.h"
#include "io/io_block.h"
#include "select/abstract_selection.h"
#include "select/dictionary_selection.h"
#include "select/group_selection.h"
#include "support/work_dir.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

std::vector<SourceReference> SoundReferences() {
  return {
      MakeReference("SMITH90", {"Smith J.", "Doe A.", "Roe R."}, "Alpha helices of kinase",
                    "J. Mol. Biol. 12:3-9(1990)", {"helix", "DNA-binding"},
                    "This program uses sequence data of GATC sites."),
      MakeReference("KAY91", {"Kay B."}, "Beta sheets", "J. Mol. Biol. 1:2(1991)", {}, ""),
      MakeReference("DOE92", {"Doe A."}, "", "Nature 7:1(1992)", {"helix", "DNA", "RNA"},
                    "A second abstract, long enough to run over several records: gatc."),
      MakeReference("ROE93", {"Roe R."}, "Alpha helices", "", {}, "x"),
      MakeReference("LEE94", {"Lee K.", "Roe R.", "Smith J.", "Kay B."}, "Gamma turns",
                    "Cell 4:5-6(1994)", {"DNA"}, ""),
  };
}

// A typed line between two pauses: a key typed ahead of a prompt is dropped, and a scan or a
// message window takes the keys typed while it runs; a pause lets either run to its end.
void Keys(VirtualTerminal& terminal, std::string_view text) {
  terminal.AddIdle(1);
  terminal.AddText(text);
  terminal.AddKey(kKeyEnter);
  terminal.AddIdle(1);
}

// Single keys, each after a pause.
void Press(VirtualTerminal& terminal, std::initializer_list<KeyCode> keys) {
  for (KeyCode key : keys) {
    terminal.AddIdle(1);
    terminal.AddKey(key);
  }
}

// Drops what a command left of its script, so that the next command starts on its own keys.
void Drain(VirtualTerminal& terminal) {
  while (!terminal.ScriptExhausted()) {
    terminal.PopInput();
    terminal.WaitForInput(-1);  // an idle item passes
  }
}

void Answer(VirtualTerminal& terminal, char answer) {
  terminal.AddIdle(1);
  terminal.AddText(std::string(1, answer));
}

// What a run of every command left behind.
struct Outcome {
  std::string number_file;  // what I/O_BLOCK wrote
  int map_built = 0;        // what BuildBankMap returned
  int buffered = 0;         // the buffer's count at the end
};

// Runs every command with a script that walks into its screens.
Outcome RunEveryCommand(AppHarness& h) {
  BrowseSession& session = h.app.session;
  VirtualTerminal& terminal = h.terminal;
  for (int row : {1, 2, 3, 5, 6}) {  // SHOW_DICTIONARY, each type
    for (int i = 1; i < row; ++i) Press(terminal, {kKeyDown});
    Press(terminal, {kKeyEnter});
    Keys(terminal, "A");
    Press(terminal, {kKeyPgDn, kKeyPgDn, kKeyPgUp, KeyForChar('K'), kKeyEnter});
    Press(terminal, {kKeyEsc});
    ShowDictionary(session);
    Drain(terminal);
  }
  Keys(terminal, "3");  // SHOW_OBJECT by number, then by index name
  Press(terminal, {kKeyF1, kKeyEsc, kKeyEsc, kKeyEsc});
  ShowObject(session);
  Drain(terminal);
  Keys(terminal, "LEE94");
  Press(terminal, {kKeyF1, kKeyEsc, kKeyEsc, kKeyEsc});
  ShowObject(session);
  Drain(terminal);
  Keys(terminal, "");  // an empty number: the bank map
  Press(terminal, {kKeyRight, kKeyEnter, kKeyEsc, kKeyIns, kKeyPgDn, kKeyEnd, kKeyHome, kKeyF1,
                   kKeyDel, kKeyEsc, kKeyEsc});
  ShowObject(session);
  Drain(terminal);
  for (ReferenceNumber r = 2; r <= 8; ++r) session.buffer.Append(r);
  for (int row : {1, 2, 3, 5, 6}) {  // LIST_BUFFER, each field
    for (int i = 1; i < row; ++i) Press(terminal, {kKeyDown});
    Press(terminal, {kKeyEnter, kKeyPgDn, kKeyEnd, kKeyHome, kKeyEsc, kKeyEsc});
    ListBuffer(session);
    Drain(terminal);
  }
  Press(terminal, {kKeyEsc});
  ShowBuffer(session);
  Drain(terminal);
  for (FieldKind kind : {kTitles, kJournalReferences, kAuthors, kKeywords}) {  // SELECT_REF
    Answer(terminal, 'Y');
    Keys(terminal, "A");
    SelectByDictionaryContext(session, kind);
    Drain(terminal);
  }
  for (char mismatches : {'N', 'Y'}) {
    Answer(terminal, 'Y');
    Keys(terminal, "GATC");
    Answer(terminal, mismatches);
    terminal.AddIdle(1);
    AbstractContextSearch(session);
    Drain(terminal);
  }
  // The group selection: a title context, an author picked from its dictionary, F1.
  Press(terminal, {kKeyEnter});
  Keys(terminal, "A");
  Press(terminal, {kKeyDown, kKeyEnter});
  Keys(terminal, "D");
  Press(terminal, {kKeyEnter, kKeyF1});
  Answer(terminal, 'Y');
  Press(terminal, {kKeyEsc, kKeyEsc, kKeyEsc});
  GroupContextSelection(session);
  Drain(terminal);
  // I/O_BLOCK: the buffer to a number file with index names, and back by the names.
  ScopedWorkDir work;
  Press(terminal, {kKeyEnter});
  Keys(terminal, "OUT.NOM");
  Answer(terminal, 'Y');
  Press(terminal, {kKeyDown, kKeyEnter});
  Answer(terminal, 'Y');
  Press(terminal, {kKeyEnter});
  Answer(terminal, 'Y');
  Press(terminal, {kKeyEsc});
  IoBlock(session);
  Drain(terminal);
  Outcome outcome;
  outcome.number_file = ReadWholeFile(work.path() + "OUT.NOM");
  terminal.AddIdle(1);  // no key during the map build, however long (it only looks)
  outcome.map_built = BuildBankMap(session, work.path() + "BANK1.MAP");
  Drain(terminal);
  outcome.buffered = session.buffer.Count();
  EXPECT_EQ(WindowDepth(h.ui()), 0);
  return outcome;
}

TEST(DamagedBankCommandsCaseTest, TheScriptsReachTheCommandsDeepScreensOnTheSoundBank) {
  FixtureBank fixture(SoundReferences());
  AppHarness h(fixture.dir());
  ASSERT_EQ(StartUp(h.app), kStartUpDone);
  const Outcome outcome = RunEveryCommand(h);
  EXPECT_EQ(outcome.map_built, 1);
  EXPECT_NE(outcome.number_file.find("SMITH90"), std::string::npos) << outcome.number_file;
  EXPECT_GE(outcome.buffered, 5);
  EXPECT_GT(h.speaker.tones.size(), 10u) << "the searches sounded their hits";
}

constexpr const char* kBankFiles[] = {
    "0au_ra.rev", "0ind.rev",  "0kw.rev",    "0so_rl.rev", "0ti_rt.rev", "1au_ra.rev",
    "1ind.rev",   "1kw.rev",   "1so_rl.rev", "1ti_rt.rev", "ab.ban",     "ab0.ban",
    "au_ra.ban",  "au_ra0.ban", "au_ra1.ban", "au_ra2.ban", "bank1.map",  "ind.ban",
    "ind0.ban",   "ind2.ban",  "joudic.ban", "joudic2.ban", "kw.ban",    "kw0.ban",
    "kw1.ban",    "kw2.ban",   "so_rl.ban",  "so_rl0.ban", "so_rl2.ban", "ti_rt.ban",
    "ti_rt0.ban", "ti_rt2.ban",
};

// The load run: every command over a large bank (the benchmark's million references), when
// VELMORANDET_LOAD_BANK names its directory; skipped otherwise. Run it under the sanitizer build
// with VELMORANDET_LOAD_BANK=build/bench/1000000/bank/VIZAZERI and --gtest_filter='*LargeBank*'.
TEST(DamagedBankCommandsCaseTest, EveryCommandRunsOnALargeBank) {
  const char* dir = std::getenv("VELMORANDET_LOAD_BANK");
  if (dir == nullptr || dir[0] == '\0') GTEST_SKIP() << "VELMORANDET_LOAD_BANK is not set";
  AppHarness h(std::string(dir) + "/");
  ASSERT_EQ(StartUp(h.app), kStartUpDone);
  ASSERT_GT(h.app.session.reference_bound, 100000);
  const Outcome outcome = RunEveryCommand(h);
  EXPECT_EQ(outcome.map_built, 1);
  EXPECT_GT(outcome.buffered, 0);
  EXPECT_LE(outcome.buffered, kBufferCapacity + 1);
}

// The runs write a number file (flushed to the disk) and a map for every damage: in memory, where
// the machine has a file system there, they cost no disk time. Each test runs in its own process.
bool InMemoryTemporaryFiles() {
  return access("/dev/shm", W_OK) == 0 && setenv("TMPDIR", "/dev/shm", 1) == 0;
}

class DamagedBankCommandsTest : public ::testing::TestWithParam<const char*> {
 protected:
  bool in_memory_ = InMemoryTemporaryFiles();
  void RunWith(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(std::string(GetParam()) + ": " + what);
    WriteFileBytes(path_, bytes, 0644);
    {
      AppHarness h(fixture_.dir());
      ASSERT_EQ(StartUp(h.app), kStartUpDone);
      RunEveryCommand(h);
    }
    WriteFileBytes(path_, sound_, 0644);
  }

  FixtureBank fixture_{SoundReferences()};
  std::string path_ = fixture_.dir() + GetParam();
  std::string sound_ = ReadWholeFile(path_);
};

TEST_P(DamagedBankCommandsTest, EveryCommandSurvivesTheFileCutShort) {
  ASSERT_FALSE(sound_.empty());
  std::set<std::size_t> lengths = {0, 3, 4, 7, 8, 9, sound_.size() / 2, sound_.size() - 1};
  if (sound_.size() > 4) lengths.insert(sound_.size() - 4);
  for (std::size_t length : lengths) {
    if (length < sound_.size()) RunWith(sound_.substr(0, length), "cut to " + std::to_string(length));
  }
}

TEST_P(DamagedBankCommandsTest, EveryCommandSurvivesExtremeWords) {
  const std::int32_t values[] = {0, -1, INT32_MIN, INT32_MAX};
  const std::size_t words = std::min<std::size_t>(sound_.size() / 4, 24);
  for (std::size_t word = 0; word < words; ++word) {
    for (std::int32_t value : values) {
      std::string damaged = sound_;
      for (int i = 0; i < 4; ++i) {
        damaged[word * 4 + i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
      }
      RunWith(damaged, "word " + std::to_string(word) + " set to " + std::to_string(value));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedBankCommandsTest, ::testing::ValuesIn(kBankFiles),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string name = p.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// The two overflows once found: words 0 and INT32_MIN at bytes 4 to 11 of 0ti_rt.rev (a count
// of the title dictionary's first object), and an INT32_MIN header in ti_rt2.ban (the start
// prompt's page positioning).
// The title dictionary browsed from the start text typed, on a bank with the damage made; the
// count column of the row of "Alpha helices" as shown.
std::string BrowsedTitleCount(const std::string& dir, std::string_view start) {
  AppHarness h(dir);
  PresentRecorder shown(h.terminal, h.clock);
  EXPECT_EQ(StartUp(h.app), kStartUpDone);
  Press(h.terminal, {kKeyDown, kKeyEnter});
  Keys(h.terminal, start);
  Press(h.terminal, {kKeyEsc, kKeyEsc});
  ShowDictionary(h.app.session);
  EXPECT_EQ(WindowDepth(h.ui()), 0);
  for (auto screen = shown.screens.rbegin(); screen != shown.screens.rend(); ++screen) {
    const std::size_t row = screen->find(" Alpha helices  ");
    if (row == std::string::npos) continue;
    // The first word after the title: the count, " %5lld" after the 68 columns of the text.
    const std::string line = screen->substr(row + 15, screen->find('\n', row) - row - 15);
    const std::size_t count_start = line.find_first_not_of(' ');
    return line.substr(count_start, line.find(' ', count_start) - count_start);
  }
  return "(not shown)";
}

// The two overflows once found: words 0 and INT32_MIN at bytes 4 to 11 of 0ti_rt.rev (the run
// starts of the title dictionary's first two objects: a count of INT32_MIN - 1), and an
// INT32_MIN header in ti_rt2.ban (the start prompt's page positioning).
TEST(DamagedBankCommandsCaseTest, TheTitleDictionaryWithOverflowingWords) {
  FixtureBank fixture(SoundReferences());
  EXPECT_EQ(BrowsedTitleCount(fixture.dir(), ""), "1") << "the sound bank";
  PatchRecord(fixture.dir() + "0ti_rt.rev", 2, 0);
  PatchRecord(fixture.dir() + "0ti_rt.rev", 3, INT32_MIN);
  EXPECT_EQ(BrowsedTitleCount(fixture.dir(), ""), "0") << "a count is never below 0";
  PatchRecord(fixture.dir() + "ti_rt2.ban", 1, INT32_MIN);
  EXPECT_EQ(BrowsedTitleCount(fixture.dir(), "ALPHA"), "(not shown)") << "an empty dictionary";
}

}  // namespace
}  // namespace velmorandet::testing
