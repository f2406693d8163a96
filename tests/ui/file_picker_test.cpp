/*
 * Runs PickFile on files made in a work directory, with all keys queued before the call because it
 * returns only when the dialog ends. Look is queued between keys to capture the screen at that
 * point of the script, and the tests then examine the captured shots along with the returned path.
 * The dialog has two stages, an input line for a name or mask and a list of files, so most scripts
 * hold one Enter for each.
 */
#include "ui/file_picker.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/work_dir.h"
#include "ui/prompts_rig.h"

namespace velmorandet {
namespace {

using testing::Keys;
using testing::Padded;
using testing::PromptsTest;
using testing::Repeat;
using testing::ScopedWorkDir;
using testing::Shot;
using testing::WriteFileBytes;

constexpr const char* kPickerTitle = " Enter reference numbers filename ";

class PickFileTest : public PromptsTest {
 protected:
  void SetUp() override {
    PromptsTest::SetUp();
    // MakeFile is given relative names, so the work directory must be current before a test makes
    // files. A fatal failure here keeps the test body from running.
    ASSERT_TRUE(work_.entered());
  }
  static void MakeFile(const std::string& name, std::size_t size = 0) {
    WriteFileBytes(name, std::string(size, 'n'));
  }
  std::string Pick() {
    // The path starts out non-empty, so an empty result shows that PickFile cleared it rather than
    // left it alone.
    std::string path = "stale";
    PickFile(ui(), kPickerTitle, "*.nom", path);
    return path;
  }
  bool ListShown() const { return AnyShotContains("Match Files in Dir"); }
  // Gives the earliest shot of the list, before later keys move the highlight, or null if there is
  // none. The pointer refers into shots_ and must not be used after shots_ is cleared.
  const Shot* FirstListShot() const {
    for (const Shot& shot : shots_) {
      if (RowText(shot.console, 2, 6, 25) == " Match Files in Dir ") return &shot;
    }
    return nullptr;
  }
  const Shot* ListShot() const { return LastShotWith(2, 6, " Match Files in Dir "); }
  // The list's first file on each page shown, without repeats in a row.
  std::vector<std::string> PageStarts() const {
    std::vector<std::string> starts;
    for (const Shot& shot : shots_) {
      if (RowText(shot.console, 2, 6, 30).find("Match Files in Dir") == std::string::npos) {
        continue;
      }
      // Column 6 is the blank before the name, so columns 7 to 9 hold its first three characters,
      // enough to tell f01 from f20.
      const std::string first = RowText(shot.console, 3, 7, 9);
      if (starts.empty() || starts.back() != first) starts.push_back(first);
    }
    return starts;
  }

  ScopedWorkDir work_;
};

TEST_F(PickFileTest, InputPanelGeometry) {
  Look();
  Script(Keys({kKeyEsc}));
  EXPECT_EQ(Pick(), "");
  const Shot* shot = LastShotWith(5, 5, " *.nom");
  ASSERT_NE(shot, nullptr);
  const Console& c = shot->console;
  // The window is the inside of the frame: borders at columns 4 and 51 leave columns 5 to 50, the
  // 46 cells that the separator on row 6 fills.
  EXPECT_EQ(c.WindowLeft(), 5);
  EXPECT_EQ(c.WindowRight(), 50);
  EXPECT_EQ(RowText(c, 4, 4, 4), "╔");
  EXPECT_EQ(RowText(c, 4, 51, 51), "╗");
  EXPECT_NE(RowText(c, 4, 4, 51).find(kPickerTitle), std::string::npos);
  EXPECT_EQ(RowText(c, 6, 5, 50), Repeat("═", 46));
  EXPECT_EQ(RowText(c, 7, 5, 38), " Correct Name/Mask or press Enter ");
  EXPECT_EQ(RowText(c, 8, 4, 4), "╚");
  // At takes the column first and RowText the row first, so this is the asterisk of the mask on
  // row 5.
  EXPECT_EQ(c.At(6, 5).attr, 0x0E);
  ExpectScreenRestored();
}

TEST_F(PickFileTest, FortyFiveFilesPageAtOneTwentyAndTwentySixAndBackAtSixAndOne) {
  for (int i = 1; i <= 45; ++i) MakeFile(Format("f%02d.nom", i));
  Script(Keys({kKeyEnter}));
  for (KeyCode key : {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgUp, kKeyPgUp, kKeyPgUp, kKeyEsc}) {
    // Each shot is queued ahead of a key and so shows the effect of the key before it; the one
    // before Esc shows the last PgUp.
    Look();
    terminal().AddKey(key);
  }
  EXPECT_EQ(Pick(), "");
  // A page has 20 rows. PgDn moves 19 files on, from f01 to f20, and then stops at f26, the last
  // start that fills a page (45 - 20 + 1). PgUp moves 20 back, from f26 to f06, and then stops at
  // f01. The third press each way changes nothing, and PageStarts folds the repeat.
  EXPECT_EQ(PageStarts(), (std::vector<std::string>{"f01", "f20", "f26", "f06", "f01"}));
  ExpectScreenRestored();
}

TEST_F(PickFileTest, TheListStartsOnItsLastRowAndTheChosenRowGivesItsFile) {
  for (int i = 1; i <= 45; ++i) MakeFile(Format("f%02d.nom", i));
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    const char* chosen;
  };
  // The second page runs from f20 to f39 and the last from f26 to f45. The highlight is on the
  // bottom row after paging too, so Enter gives f39 there, and Down on the last page wraps to f26.
  const Case cases[] = {
      {"Enter on the first page", Keys({kKeyEnter}), "f20.nom"},
      {"Up, Enter", Keys({kKeyUp, kKeyEnter}), "f19.nom"},
      {"Down wraps to the first row", Keys({kKeyDown, kKeyEnter}), "f01.nom"},
      {"second page", Keys({kKeyPgDn, kKeyEnter}), "f39.nom"},
      {"last page", Keys({kKeyPgDn, kKeyPgDn, kKeyDown, kKeyEnter}), "f26.nom"},
      {"other keys are ignored", Keys({kKeyF1, "q", kKeyHome, kKeyEnter}), "f20.nom"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // FirstListShot would otherwise find the list of an earlier case.
    shots_.clear();
    Script(Keys({kKeyEnter}));
    Look();
    Script(t.keys);
    EXPECT_EQ(Pick(), t.chosen);
    const Shot* list = FirstListShot();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(RowText(list->console, 22, 7, 9), "f20");
    EXPECT_EQ(list->console.At(7, 22).attr, 0xE0);  // highlighted
    EXPECT_TRUE(terminal().ScriptExhausted());
    ExpectScreenRestored();
  }
}

TEST_F(PickFileTest, ListKeepsTheEightDotThreeLayoutAndLongNamesAreReturnedWhole) {
  MakeFile("a.nom", 12);
  MakeFile("B.TXT", 1234);
  MakeFile("my-references-2024.nom", 3);
  MakeFile("noext", 5);
  MakeFile("bad\nname.nom", 7);
  MakeFile(".hidden.nom", 1);
  // The directory's name fits the mask, yet it must not be listed, and neither must the hidden
  // file; five rows remain of the seven entries.
  ASSERT_EQ(mkdir("dir.nom", 0700), 0);
  Script(Keys({"*", kKeyEnter}));
  Look();
  // The highlight starts on noext in the last row, so Up reaches the long name.
  Script(Keys({kKeyUp, kKeyEnter}));
  EXPECT_EQ(Pick(), "my-references-2024.nom");

  const Shot* list = ListShot();
  ASSERT_NE(list, nullptr);
  const Console& c = list->console;
  // Rows are sorted without regard to case. A name over eight characters keeps seven and a tilde,
  // a newline shows as a question mark, and a file without an extension shows no size, though
  // noext has 5 bytes.
  EXPECT_EQ(RowText(c, 3, 6, 29), " a         nom       12 ");
  EXPECT_EQ(RowText(c, 4, 6, 29), " B         TXT     1234 ");
  EXPECT_EQ(RowText(c, 5, 6, 29), " bad?name  nom        7 ");
  EXPECT_EQ(RowText(c, 6, 6, 29), " my-refe~  nom        3 ");
  EXPECT_EQ(RowText(c, 7, 6, 29), " noext                  ");
  EXPECT_EQ(RowText(c, 8, 5, 31), "└" + Repeat("─", 25) + "┘");  // five rows: P = 5
  EXPECT_NE(RowText(c, 2, 5, 31).find(" Match Files in Dir "), std::string::npos);
  EXPECT_EQ(c.At(7, 3).attr, 0x0E);
  ExpectScreenRestored();
}

TEST_F(PickFileTest, ANameThatNeedsCareIsReturnedAsItIs) {
  MakeFile("bad\nname.nom", 7);
  MakeFile("other.nom");
  Script(Keys({kKeyEnter}));
  Script(Keys({kKeyDown, kKeyEnter}));  // from the last row to the first
  EXPECT_EQ(Pick(), "bad\nname.nom");
}

TEST_F(PickFileTest, TheOneFileTypedByItsNameInAnyCaseIsTakenWithoutTheList) {
  MakeFile("Refs.nom");
  MakeFile("other.txt");
  Script(Keys({"refs.NOM", kKeyEnter}));
  // The result is spelled as on disk, not as typed.
  EXPECT_EQ(Pick(), "Refs.nom");
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(terminal().ScriptExhausted());
  ExpectScreenRestored();
}

TEST_F(PickFileTest, TheOneFileMatchedByAMaskIsStillListed) {
  MakeFile("only.nom");
  Script(Keys({kKeyEnter}));
  Look();
  Script(Keys({kKeyEnter}));
  EXPECT_EQ(Pick(), "only.nom");
  EXPECT_TRUE(ListShown());
  ExpectScreenRestored();
}

TEST_F(PickFileTest, MasksMatchWithoutRegardToCase) {
  MakeFile("UPPER.NOM");
  MakeFile("lower.txt");
  Script(Keys({kKeyEnter}));
  Look();
  Script(Keys({kKeyEnter}));
  EXPECT_EQ(Pick(), "UPPER.NOM");
  // If case mattered, the mask would match nothing and both files would be listed, with UPPER.NOM
  // still chosen from the last row. Only the row checks here tell the two outcomes apart.
  const Shot* list = LastShotWith(3, 6, " UPPER     NOM");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(RowText(list->console, 4, 5, 31), "└" + Repeat("─", 25) + "┘");  // one row only
}

TEST_F(PickFileTest, AMaskThatMatchesNothingListsEveryFile) {
  MakeFile("x.txt", 2);
  MakeFile("readme");
  Script(Keys({kKeyEnter}));
  Look();
  Script(Keys({kKeyUp, kKeyEnter}));
  EXPECT_EQ(Pick(), "readme");
  const Shot* list = ListShot();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(RowText(list->console, 3, 6, 29), Padded(" readme", 24));
  EXPECT_EQ(RowText(list->console, 4, 6, 29), " x         txt        2 ");
}

TEST_F(PickFileTest, ADirectoryInTheMaskIsNotSearched) {
  ASSERT_EQ(mkdir("sub", 0700), 0);
  MakeFile("sub/inner.nom");
  MakeFile("top.nom");
  Script(Keys({"sub/*.nom", kKeyEnter}));
  // The directory sub is not listed itself, so Enter on the last row can only give top.nom.
  Script(Keys({kKeyEnter}));
  EXPECT_EQ(Pick(), "top.nom");
}

TEST_F(PickFileTest, EscAndAnEmptyDirectoryGiveAnEmptyPath) {
  struct Case {
    const char* name;
    bool with_files;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {"Esc at the input", true, Keys({kKeyEsc})},
      {"Esc in the list", true, Keys({kKeyEnter, kKeyPgDn, kKeyEsc})},
      {"empty directory", false, Keys({kKeyEnter})},
      {"empty directory, another mask", false, Keys({"*.txt", kKeyEnter})},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    shots_.clear();
    if (t.with_files) {
      MakeFile("one.nom");
      MakeFile("two.nom");
    }
    Script(t.keys);
    EXPECT_EQ(Pick(), "");
    EXPECT_TRUE(terminal().ScriptExhausted());
    ExpectScreenRestored();
    // The cases share one directory, so the files must go before the empty-directory cases run.
    // Where none were made, remove just fails and its result is ignored.
    std::remove("one.nom");
    std::remove("two.nom");
  }
}

}  // namespace
}  // namespace velmorandet
