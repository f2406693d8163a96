#include "browse/reference_display.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "buffer/pointer_rig.h"
#include "buffer/screen_log.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/buffer_contents.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"
#include "ui/key_codes.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

using ::testing::ElementsAre;

constexpr const char* kAbsent = "Such reference absent!";

// Words of nine letters and a blank: PageText puts exactly seven on a line of 70 columns.
std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(9, char('A' + i % 26)) + " ";
  return text;
}

const std::string kNoBlankTitle = std::string(70, 'A');
const std::string kBlankTitle = std::string(20, 'B') + " " + std::string(49, 'C');

std::vector<SourceReference> DisplayReferences() {
  std::vector<SourceReference> refs = NumberedReferences(30);  // references 2 .. 31
  SourceReference& five = refs[5 - 2];
  five.title = kNoBlankTitle;
  five.authors = {"SMITH J.", "JONES K."};
  five.journal = "FEBS Lett. 246:39-43(1989)";
  five.keywords = {"KINASE", "PHOSPHATASE"};
  five.abstract = Words(30);  // 300 characters
  SourceReference& six = refs[6 - 2];
  six.title = kBlankTitle;
  six.authors = {"DOE J."};
  refs[7 - 2].abstract = Words(110);  // 1100 characters
  refs[8 - 2].abstract = Words(6);     // 60 characters
  refs[10 - 2].abstract = Words(5) + std::string(9, 'F');  // 59 characters
  // The long-line cut: titles and journal references only.
  const std::string blank_at_62 = std::string(62, 'A') + " " + std::string(7, 'B');
  refs[20 - 2].title = std::string(62, 'A');
  refs[21 - 2].title = std::string(61, 'A') + " " + std::string(8, 'B');
  refs[22 - 2].title = blank_at_62;
  for (const int r : {23, 24, 26}) refs[r - 2].title = "";
  refs[23 - 2].journal = blank_at_62;
  refs[24 - 2].authors = {blank_at_62};
  refs[26 - 2].keywords = {blank_at_62};
  return refs;
}

// The number after "bank N " on the index row of a reference window, or 0.
std::int32_t ShownReference(const Console& shot) {
  const std::string row = RowText(shot, 2);
  const std::size_t at = row.find("bank N ");
  if (at == std::string::npos) return 0;
  std::int32_t n = 0;
  return ParseLong(row.substr(at + 7), &n) ? n : 0;
}

bool ShowsReferenceWindow(const Console& shot) { return ShownReference(shot) != 0; }

class ReferenceDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitWindows(t_.ui()), 1);
    before_ = Grid(t_.ui());
  }
  void TearDown() override {
    session_.print.file.reset();
  }
  void ExpectClosedAndDone() {
    EXPECT_EQ(WindowDepth(t_.ui()), 0);
    EXPECT_TRUE(Grid(t_.ui()) == before_) << t_.screen.Screen();
    EXPECT_TRUE(t_.terminal().ScriptExhausted()) << t_.terminal().PendingItems() << " keys left";
  }
  VirtualTerminal& keys() { return t_.terminal(); }
  // The references shown one after the other, in the order of their windows.
  std::vector<std::int32_t> ShownReferences() const {
    std::vector<std::int32_t> shown;
    for (const Console& shot : log_.shots()) {
      const std::int32_t n = ShownReference(shot);
      if (n != 0 && (shown.empty() || shown.back() != n)) shown.push_back(n);
    }
    return shown;
  }
  // Shows reference r by the number prompt (empty buffer) and returns its window as last shown.
  const Console* ShowByNumber(std::int32_t r, std::initializer_list<KeyCode> in_window = {}) {
    AddLine(keys(), std::to_string(r));
    keys().AddKeys(in_window);
    AddPause(keys());
    keys().AddKey(kKeyEsc);
    ShowObject(session_);
    return log_.Last(ShowsReferenceWindow);
  }

  FixtureBank bank_{DisplayReferences()};
  TestSession t_{bank_.dir()};
  BrowseSession& session_ = t_.session;
  ScreenLog log_{t_.terminal()};
  std::vector<Cell> before_;
};

// --- choosing a reference ----------------------------------------------------------------------

TEST_F(ReferenceDisplayTest, NumberPromptReadsTheNumberAfterBlanksAndIgnoresTheRest) {
  AddPause(keys());
  AddLine(keys(), "  25abc");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowObject(session_);
  ExpectClosedAndDone();
  const Console* prompt = log_.Last(RowHas(7, " Input reference number (Enter for mapping)->"));
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(RowText(*prompt, 7, 7, 51), " Input reference number (Enter for mapping)->");
  EXPECT_EQ(prompt->At(8, 7).attr, 0x4A);  // light green on red
  EXPECT_THAT(ShownReferences(), ElementsAre(25));
  const Console* window = log_.Last(ShowsReferenceWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(RowContains(*window, 1, " Reference Information "));
  EXPECT_FALSE(RowContains(*window, 1, "BUFFER"));
}

TEST_F(ReferenceDisplayTest, NumberPromptAsksAgainWhenTheLineHoldsNoNumber) {
  AddLine(keys(), "abc");
  AddLine(keys(), "3");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowObject(session_);
  ExpectClosedAndDone();
  EXPECT_THAT(ShownReferences(), ElementsAre(3));
  EXPECT_EQ(log_.Appearances(MessageWindow(kAbsent)), 0);
}

TEST_F(ReferenceDisplayTest, InvalidNumbersAreAbsent) {
  for (const char* line : {"0", "1", "-4", "32", "99999999999", "4294967298"}) {
    SCOPED_TRACE(line);
    ScreenLog log(t_.terminal());
    AddLine(keys(), line);
    keys().AddKey(kDismiss);
    ShowObject(session_);
    ExpectClosedAndDone();
    EXPECT_EQ(log.Appearances(MessageWindow(kAbsent)), 1);
    EXPECT_EQ(log.Appearances(ShowsReferenceWindow), 0);
  }
}

TEST_F(ReferenceDisplayTest, StepsThroughTheBufferAndEndsAfterTheLast) {
  FillBuffer(session_.buffer, {5, 9, 7});
  AddLine(keys(), "y");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  AddPause(keys());
  AddLine(keys(), "y");
  AddPause(keys());
  keys().AddKey(kKeyEnter);  // Enter closes the reference window too
  AddLine(keys(), "Y");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowObject(session_);
  ExpectClosedAndDone();
  EXPECT_THAT(ShownReferences(), ElementsAre(5, 9, 7));
  // Nothing was asked after the third: the last screen shown is its window.
  ASSERT_FALSE(log_.shots().empty());
  EXPECT_EQ(ShownReference(log_.shots().back()), 7);
  EXPECT_TRUE(RowContains(log_.shots().back(), 1, " BUFFER Reference Information "));
  const Console* prompt =
      log_.Last(RowHas(7, " Buffer reference? (Y/N, Enter for mapping, Esc-abort)->"));
  EXPECT_NE(prompt, nullptr);
}

TEST_F(ReferenceDisplayTest, AnAnswerStartingWithALowerCaseNAsksByIndex) {
  session_.buffer.Append(5);
  AddLine(keys(), "no thanks");
  AddPause(keys());
  keys().AddKey(KeyForChar('n'));
  AddLine(keys(), "7");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowObject(session_);
  ExpectClosedAndDone();
  EXPECT_NE(log_.Last(RowHas(7, " By index?(y/n)->")), nullptr);
  EXPECT_THAT(ShownReferences(), ElementsAre(7));
}

TEST_F(ReferenceDisplayTest, ByIndexUpperCasesTheName) {
  session_.buffer.Append(5);
  AddLine(keys(), "N");
  keys().AddKey(KeyForChar('y'));
  AddPause(keys());
  AddLine(keys(), "ref0012");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowObject(session_);
  ExpectClosedAndDone();
  EXPECT_NE(log_.Last(RowHas(7, " Input SEQ index (Enter-mapping, ESC-abort)->")), nullptr);
  EXPECT_THAT(ShownReferences(), ElementsAre(12));
}

TEST_F(ReferenceDisplayTest, AnUnknownIndexNameIsAbsent) {
  session_.buffer.Append(5);
  AddLine(keys(), "N");
  keys().AddKey(KeyForChar('y'));
  AddLine(keys(), "nosuch");
  keys().AddKey(kDismiss);
  ShowObject(session_);
  ExpectClosedAndDone();
  EXPECT_EQ(log_.Appearances(MessageWindow(kAbsent)), 1);
  EXPECT_TRUE(ShownReferences().empty());
}

TEST_F(ReferenceDisplayTest, ShowReferenceByNameFindsTheIndexName) {
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  // As from SHOW_OBJECT: the reference window clears the window it was called from.
  OpenWindow(t_.ui(), 7, 72, 7, 7, 4, 10);
  ShowReference(session_, "REF0009", 0);
  CloseWindow(t_.ui());
  ExpectClosedAndDone();
  EXPECT_THAT(ShownReferences(), ElementsAre(9));
}

TEST_F(ReferenceDisplayTest, AnEmptyAnswerWithoutAMapSaysSoAndAsksTheSamePromptAgain) {
  struct Case {
    bool buffered;              // reference 5 in the buffer
    std::vector<std::string> lines_before;  // lines answered before the prompt
    bool by_index;              // "y" to " By index?" after them
    const char* prompt;
    const char* answer;
    std::int32_t shown;
  };
  const Case cases[] = {
      {true, {}, false, " Buffer reference? (Y/N, Enter for mapping, Esc-abort)->", "y", 5},
      {true, {"N"}, true, " Input SEQ index (Enter-mapping, ESC-abort)->", "ref0012", 12},
      {false, {}, false, " Input reference number (Enter for mapping)->", "4", 4},
  };
  session_.map.available = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    session_.buffer.Clear();
    if (c.buffered) session_.buffer.Append(5);
    ScreenLog log(t_.terminal());
    for (const std::string& line : c.lines_before) AddLine(keys(), line);
    if (c.by_index) keys().AddKey(KeyForChar('y'));
    keys().AddKeys({kKeyEnter, kDismiss});
    AddPause(keys());
    AddLine(keys(), c.answer);
    AddPause(keys());
    keys().AddKey(kKeyEsc);
    ShowObject(session_);
    ExpectClosedAndDone();
    EXPECT_EQ(log.Appearances(MessageWindow("No maps found!")), 1);
    const Console* again = log.Last([&c](const Console& shot) {
      return RowContains(shot, 7, c.prompt) && !ShowsMessage(shot, "No maps found!");
    });
    EXPECT_NE(again, nullptr);
    std::vector<std::int32_t> shown;
    for (const Console& shot : log.shots()) {
      if (ShowsReferenceWindow(shot)) shown.push_back(ShownReference(shot));
    }
    EXPECT_THAT(shown, ::testing::Each(c.shown));
    EXPECT_FALSE(shown.empty());
  }
}

TEST_F(ReferenceDisplayTest, AnAbsentBufferedNumberIsReportedAndSteppingGoesOn) {
  FillBuffer(session_.buffer, {40000, 5});  // as a merge may leave them
  AddLine(keys(), "y");
  keys().AddKey(kDismiss);
  AddPause(keys());
  AddLine(keys(), "y");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowObject(session_);
  ExpectClosedAndDone();
  EXPECT_EQ(log_.Appearances(MessageWindow(kAbsent)), 1);
  EXPECT_THAT(ShownReferences(), ElementsAre(5));
  EXPECT_NE(log_.Last(RowHas(7, " Buffer reference?")), nullptr);
}

TEST_F(ReferenceDisplayTest, AnEmptyAnswerOpensTheBankMap) {
  ASSERT_TRUE(session_.map.available);
  session_.buffer.Append(5);
  keys().AddKey(kKeyEnter);
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowObject(session_);
  ExpectClosedAndDone();
  EXPECT_NE(log_.Last(RowHas(8, " Bank MAP ")), nullptr);
  EXPECT_TRUE(ShownReferences().empty());
}

// --- the reference window ----------------------------------------------------------------------

TEST_F(ReferenceDisplayTest, RowsLabelsAndColours) {
  const Console* w = ShowByNumber(5);
  ExpectClosedAndDone();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(RowContains(*w, 1, " Reference Information "));
  EXPECT_EQ(RowText(*w, 2, 2, 34), " Index -     REF0005     bank N 5");
  EXPECT_EQ(w->At(2, 2).attr, 0x3A);   // light green on cyan
  EXPECT_EQ(w->At(15, 2).attr, 0x3E);  // the index name in yellow
  EXPECT_EQ(w->At(22, 2).attr, 0x3A);
  EXPECT_EQ(w->At(34, 2).attr, 0x3E);  // the number in yellow
  EXPECT_EQ(w->At(78, 2).attr & 0x70, 0x30);  // the whole row cyan
  EXPECT_EQ(RowText(*w, 3, 2, 78), std::string(77, ' '));

  // The title of 70 characters without a blank is cut to 61.
  EXPECT_EQ(RowText(*w, 4, 2, 13), " Title      ");
  EXPECT_EQ(RowText(*w, 4, 15, 76), kNoBlankTitle.substr(0, 61) + " ");
  EXPECT_EQ(w->At(3, 4).attr, 0x1C);   // label light red on blue
  EXPECT_EQ(w->At(15, 4).attr, 0x1F);  // title white
  EXPECT_EQ(RowText(*w, 5, 2, 32), " Author(s)   SMITH J.; JONES K.");
  EXPECT_EQ(w->At(15, 5).attr, 0x1B);  // light cyan
  EXPECT_EQ(RowText(*w, 6, 2, 40), " Reference   FEBS Lett. 246:39-43(1989)");
  EXPECT_EQ(w->At(15, 6).attr, 0x1B);
  EXPECT_EQ(RowText(*w, 7, 2, 33), " Keyword(s)  KINASE; PHOSPHATASE");
  EXPECT_EQ(RowText(*w, 8, 2, 37), " Abstract:   Present (request by F1)");
  EXPECT_EQ(w->At(3, 8).attr, 0x1C);
  EXPECT_TRUE(RowContains(*w, 24, " Esc - exit, F1 - abstract"));
}

TEST_F(ReferenceDisplayTest, ATitleWithABlankIsWrappedAndMissingRowsAreLeftOut) {
  const Console* w = ShowByNumber(6);
  ExpectClosedAndDone();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(RowText(*w, 4, 15, 78), kBlankTitle.substr(0, 21) + std::string(43, ' '));
  EXPECT_EQ(RowText(*w, 5, 2, 14), std::string(13, ' '));
  EXPECT_EQ(RowText(*w, 5, 15, 64), kBlankTitle.substr(21) + " ");
  EXPECT_EQ(RowText(*w, 6, 2, 20), " Author(s)   DOE J.");
  // No journal reference and no keywords: the abstract row follows.
  EXPECT_EQ(RowText(*w, 7, 2, 18), " Abstract:   None");
}

// The text of the first field row of a reference window (screen row 4 on): its label and the
// rows of its text, trailing blanks dropped.
struct ShownField {
  std::string label;
  std::vector<std::string> rows;
};
ShownField FirstField(const Console& shot) {
  auto text_of = [&shot](int row) {
    std::string text = RowText(shot, row, 15, 78);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  ShownField field{RowText(shot, 4, 2, 13), {text_of(4)}};
  for (int row = 5; row <= 22 && RowText(shot, row, 2, 14) == std::string(13, ' '); ++row) {
    if (text_of(row).empty()) break;
    field.rows.push_back(text_of(row));
  }
  return field;
}

TEST_F(ReferenceDisplayTest, OnlyTitlesAndJournalReferencesAreCutWhenTheyCannotBeBroken) {
  const std::string a61(61, 'A'), a62(62, 'A');
  struct Case {
    std::int32_t r;
    const char* label;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {20, " Title      ", {a61}},                         // 62, no blank: cut
      {21, " Title      ", {a61, std::string(8, 'B')}},    // blank at 61: whole, broken there
      {22, " Title      ", {a61}},                         // blank at 62: cut
      {23, " Reference  ", {a61}},
      {24, " Author(s)  ", {a62, std::string(7, 'B')}},   // never cut
      {26, " Keyword(s) ", {a62, std::string(7, 'B')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    ScreenLog log(t_.terminal());
    AddLine(keys(), std::to_string(c.r));
    AddPause(keys());
    keys().AddKey(kKeyEsc);
    ShowObject(session_);
    ExpectClosedAndDone();
    const Console* w = log.Last(ShowsReferenceWindow);
    ASSERT_NE(w, nullptr);
    const ShownField field = FirstField(*w);
    EXPECT_EQ(field.label, c.label);
    EXPECT_EQ(field.rows, c.rows);
  }
}

TEST_F(ReferenceDisplayTest, WithoutAPrintFileNothingIsAskedAfterTheWindow) {
  ASSERT_FALSE(session_.print.open());
  AddLine(keys(), "5");
  keys().AddKey(kKeyEsc);
  AddPause(keys());
  keys().AddKey(KeyForChar('y'));  // would answer a print question
  ShowObject(session_);
  EXPECT_EQ(WindowDepth(t_.ui()), 0);
  EXPECT_EQ(t_.terminal().PendingItems(), 2) << "the pause and the answer are left over";
  EXPECT_EQ(log_.Appearances(RowHas(10, " Output reference information to file?")), 0);
}

TEST_F(ReferenceDisplayTest, F1WithoutAnAbstractSaysNone) {
  ShowByNumber(6, {kKeyF1, kDismiss});
  ExpectClosedAndDone();
  EXPECT_EQ(log_.Appearances(MessageWindow(" None! ")), 1);
}

TEST_F(ReferenceDisplayTest, AbstractWindowGrowsUpwardsAndIgnoresEnter) {
  struct Case {
    std::int32_t r;
    int top;  // first text row: 19 - length / 60, at least 2
    bool second_row;
  };
  for (const Case c : {Case{5, 14, true}, Case{7, 2, true}, Case{8, 18, false},
                       Case{10, 19, false}}) {
    SCOPED_TRACE(c.r);
    ScreenLog log(t_.terminal());
    AddLine(keys(), std::to_string(c.r));
    keys().AddKeys({kKeyF1, kKeyEnter, KeyForChar('q')});
    AddPause(keys());
    keys().AddKeys({kKeyEsc, kKeyEsc});
    ShowObject(session_);
    ExpectClosedAndDone();  // Enter left the abstract window open: no key is left over
    const Console* shot = log.Last(RowHas(c.top - 1, " Abstract window "));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(RowText(*shot, c.top, 5, 14), std::string(9, 'A') + " ");
    EXPECT_EQ(RowText(*shot, c.top, 3, 4), "  ");
    EXPECT_EQ(shot->At(5, c.top).attr, 0x02);  // green on black
    EXPECT_EQ(RowText(*shot, c.top + 1, 5, 14),
              c.second_row ? std::string(9, 'H') + " " : std::string(10, ' '));
    EXPECT_TRUE(RowContains(*shot, 24, " Esc - exit"));
    EXPECT_EQ(log.Appearances(RowHas(c.top - 1, " Abstract window ")), 1);
  }
}

TEST_F(ReferenceDisplayTest, WithAPrintFileOpenTheReferenceCanBeWritten) {
  struct Case {
    KeyCode answer;
    bool written;
  };
  for (const Case c : {Case{KeyForChar('y'), true}, Case{KeyForChar('n'), false},
                       Case{kKeyEsc, false}}) {
    SCOPED_TRACE(c.answer);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    session_.print.file.reset(file);
    ScreenLog log(t_.terminal());
    AddLine(keys(), "5");
    AddPause(keys());
    keys().AddKey(kKeyEsc);
    AddPause(keys());
    keys().AddKey(c.answer);
    ShowObject(session_);
    ExpectClosedAndDone();
    const Console* window = log.Last(ShowsReferenceWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ShownReference(*window), 5);
    EXPECT_NE(log.Last(RowHas(10, " Output reference information to file?(y/n)->")), nullptr);
    std::fflush(file);
    EXPECT_EQ(std::ftell(file) > 0, c.written);
    session_.print.file.reset();
  }
}

// A bank without index names and without abstracts: row 1 stays an empty cyan row, no abstract
// row is written, and F1 has nothing to show.
std::vector<SourceReference> ReferencesWithAuthors() {
  std::vector<SourceReference> refs = NumberedReferences(5);
  refs[3 - 2].authors = {"DOE J."};
  return refs;
}

BuildOptions WithoutIndexNamesAndAbstracts() {
  BuildOptions options;
  options.omit_fields = {kAbstracts, kIndexNames};
  return options;
}

TEST(ReferenceDisplayBareBankTest, AbsentFieldsLeaveTheirRowsAsDescribed) {
  FixtureBank bank(ReferencesWithAuthors(), WithoutIndexNamesAndAbstracts());
  TestSession t(bank.dir());
  ASSERT_EQ(InitWindows(t.ui()), 1);
  ASSERT_FALSE(t.bank.bank().FieldPresent(kIndexNames));
  ASSERT_FALSE(t.bank.bank().FieldPresent(kAbstracts));
  const std::vector<Cell> before = Grid(t.ui());
  ScreenLog log(t.terminal());
  AddLine(t.terminal(), "3");
  t.terminal().AddKeys({kKeyF1, kDismiss});
  AddPause(t.terminal());
  t.terminal().AddKey(kKeyEsc);
  ShowObject(t.session);
  EXPECT_EQ(WindowDepth(t.ui()), 0);
  EXPECT_TRUE(Grid(t.ui()) == before);
  EXPECT_TRUE(t.terminal().ScriptExhausted());
  EXPECT_EQ(log.Appearances(MessageWindow(" None! ")), 1);
  const Console* w = log.Last(RowHas(1, " Reference Information "));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(RowText(*w, 2, 2, 78), std::string(77, ' '));
  EXPECT_EQ(w->At(2, 2).attr & 0x70, 0x30);
  EXPECT_EQ(w->At(78, 2).attr & 0x70, 0x30);
  EXPECT_EQ(RowText(*w, 4, 2, 34), " Title       TITLE OF REFERENCE 3");
  EXPECT_EQ(RowText(*w, 5, 2, 20), " Author(s)   DOE J.");
  EXPECT_EQ(RowText(*w, 6, 2, 78), std::string(77, ' '));
}

TEST(ReferenceDisplayPointerTest, PointerMovesAreIgnoredAndBothWindowsStillWait) {
  FixtureBank bank(DisplayReferences());
  PointerRig rig(bank.dir());
  ScreenLog log(rig.terminal);
  AddLine(rig.terminal, "5");
  rig.terminal.AddPointerAtCell(1, 25, 0);  // below the cursor: one Down, ignored
  AddPause(rig.terminal);
  rig.terminal.AddKey(kKeyF1);
  rig.terminal.AddPointerAtCell(80, 1, 0);
  AddPause(rig.terminal);
  rig.terminal.AddKeys({kKeyEsc, kKeyEsc});
  ShowObject(rig.session);
  EXPECT_FALSE(rig.terminal.spun());
  EXPECT_TRUE(rig.terminal.ScriptExhausted());
  EXPECT_EQ(WindowDepth(rig.ui), 0);
  EXPECT_NE(log.Last(ShowsReferenceWindow), nullptr);
  EXPECT_NE(log.Last(RowHas(13, " Abstract window ")), nullptr);
}

}  // namespace
}  // namespace velmorandet::testing
