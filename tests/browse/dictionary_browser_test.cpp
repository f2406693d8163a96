#include "browse/dictionary_browser.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "browse/browse_rig.h"
#include "gtest/gtest.h"
#include "base/ascii_fold.h"
#include "base/text_util.h"

namespace velmorandet {
namespace {

using testing::BrowseRig;
using testing::FixtureBank;
using testing::Snapshot;

// The browser's text area starts at screen column 2, row 2; the entry text at column 3 and the
// count column (window columns 70 to 75) at screen column 71.
constexpr int kTextColumn = 3, kCountColumn = 71, kFirstRow = 2;  // count: " %5ld"

std::string EntryText(const Snapshot& s, int row) {
  std::string text = s.Text(kTextColumn, kFirstRow + row - 1, 68);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
std::string CountText(const Snapshot& s, int row) {
  return s.Text(kCountColumn, kFirstRow + row - 1, 6);
}
std::string IndexName(int object) { return Format("REF%04d", object); }

// References 2..101, index names REF0002..REF0101 (index object e is REFe, H = 102). Keywords:
// KINASE on references 2..13 (12 references), ZYMASE, the last keyword object, on 20..22, ALPHA
// on 30. Authors: one each on references 2..37, ADAMS BAKER KAPPA KELLER MOUSE MULLER NAME01..30.
std::vector<SourceReference> DictionaryReferences() {
  std::vector<SourceReference> refs = testing::NumberedReferences(100);
  for (SourceReference& ref : refs) ref.journal = "J. Test 1:1-2(1990)";
  auto ref = [&refs](int n) -> SourceReference& { return refs[n - 2]; };
  for (int n = 2; n <= 13; ++n) ref(n).keywords = {"KINASE"};
  for (int n = 20; n <= 22; ++n) ref(n).keywords = {"ZYMASE"};
  ref(30).keywords = {"ALPHA"};
  std::vector<std::string> authors = {"ADAMS", "BAKER", "KAPPA", "KELLER", "MOUSE", "MULLER"};
  for (int i = 1; i <= 30; ++i) authors.push_back(Format("NAME%02d", i));
  for (std::size_t i = 0; i < authors.size(); ++i) refs[i].authors = {authors[i]};
  return refs;
}

class DictionaryBrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    with_reverse_ = new FixtureBank(DictionaryReferences());
    BuildOptions options;
    options.reverse_files = false;
    without_reverse_ = new FixtureBank(DictionaryReferences(), options);
  }
  static void TearDownTestSuite() {
    delete with_reverse_;
    delete without_reverse_;
    with_reverse_ = without_reverse_ = nullptr;
  }

  explicit DictionaryBrowserTest(bool reverse_files = true)
      : rig_(std::make_unique<BrowseRig>(
            (reverse_files ? with_reverse_ : without_reverse_)->dir())) {}

  BrowseRig& rig() { return *rig_; }
  testing::SnapshotTerminal& terminal() { return rig_->terminal; }
  void Snap() { rig_->terminal.AddSnapshot(); }
  void StartText(const std::string& text) {
    terminal().AddText(text);
    terminal().AddKey(kKeyEnter);
  }
  std::optional<std::string> Browse(FieldKind kind, DictionaryMode mode = DictionaryMode::kToBuffer,
                                    std::int32_t* object = nullptr) {
    return BrowseDictionary(rig_->session, kind, mode, object);
  }
  void ExpectIndexPage(const Snapshot& s, int first) {
    for (int row = 1; row <= 19; ++row) {
      EXPECT_EQ(EntryText(s, row), IndexName(first + row - 1)) << "row " << row;
    }
  }
  void ExpectSlotsClosed() {
    for (BankSlot slot : {BankSlot::kValue, BankSlot::kDictionary, BankSlot::kText,
                          BankSlot::kReverseIndex, BankSlot::kReverseList}) {
      EXPECT_FALSE(SlotOpen(rig_->prepared.bank, slot)) << static_cast<int>(slot);
    }
  }

  static FixtureBank* with_reverse_;
  static FixtureBank* without_reverse_;
  std::unique_ptr<BrowseRig> rig_;
};

FixtureBank* DictionaryBrowserTest::with_reverse_ = nullptr;
FixtureBank* DictionaryBrowserTest::without_reverse_ = nullptr;

struct StartCase {
  const char* start_text;  // nullptr: Esc at the prompt
  int first_object;
};

class DictionaryStartTest : public DictionaryBrowserTest,
                            public ::testing::WithParamInterface<StartCase> {};

TEST_P(DictionaryStartTest, TheStartTextPutsItsPlaceOnRowOneAndKeepsTheLastPageFull) {
  if (GetParam().start_text == nullptr) {
    terminal().AddKey(kKeyEsc);
  } else {
    StartText(GetParam().start_text);
  }
  Snap();
  Browse(kIndexNames);
  ASSERT_EQ(rig().ShotCount(), 1u);
  ExpectIndexPage(rig().Shot(0), GetParam().first_object);
}

INSTANTIATE_TEST_SUITE_P(Starts, DictionaryStartTest,
                         ::testing::Values(StartCase{"", 2}, StartCase{nullptr, 2},
                                           StartCase{"REF0050", 50}, StartCase{"ref0050", 50},
                                           StartCase{"REF00505", 51}, StartCase{"REF0090", 83},
                                           StartCase{"ZZZ", 83}, StartCase{"A", 2}));

TEST_F(DictionaryBrowserTest, OpensThePanelWithTheCountsAndClosesEverything) {
  const std::string before = ScreenText(rig().ui.console);
  Snap();  // the start-text prompt
  StartText("");
  Snap();

  EXPECT_EQ(Browse(kIndexNames), std::nullopt);
  ASSERT_EQ(rig().ShotCount(), 2u);
  const Snapshot& prompt = rig().Shot(0);
  EXPECT_EQ(prompt.Text(15, 10, 28), " Start dictionary context ->");
  EXPECT_EQ(prompt.Attr(16, 10), 0x6A) << "light green on brown";
  const Snapshot& page = rig().Shot(1);
  EXPECT_NE(page.Text(1, 1, 80).find(" Dictionary Content "), std::string::npos);
  EXPECT_NE(page.Text(1, 22, 80).find(
                " Esc - exit, PgUp & PgDn - pages, Letter Keys - jumps, Enter - to buffer"),
            std::string::npos);
  EXPECT_EQ(page.Text(2, 2, 75), Format(" %-68.68s %5ld", "REF0002", 1L));
  EXPECT_EQ(page.Attr(40, 5), 0x30) << "black on cyan";
  EXPECT_EQ(ScreenText(rig().ui.console), before);
  ExpectSlotsClosed();
}

TEST_F(DictionaryBrowserTest, MulShowsMullerOnRowOne) {
  StartText("MUL");
  Snap();
  Browse(kAuthors);
  ASSERT_EQ(rig().ShotCount(), 1u);
  EXPECT_EQ(EntryText(rig().Shot(0), 1), "MULLER");
  EXPECT_EQ(EntryText(rig().Shot(0), 2), "NAME01");
}

TEST_F(DictionaryBrowserTest, PgDnBeginsWithTheEntryThatDidNotFitAndPgUpEndsWithTheFirst) {
  StartText("");
  terminal().AddKey(kKeyPgDn);
  Snap();
  terminal().AddKey(kKeyPgUp);
  Snap();
  terminal().AddKey(kKeyPgUp);  // the first page again
  Snap();

  Browse(kIndexNames);
  ASSERT_EQ(rig().ShotCount(), 3u);
  ExpectIndexPage(rig().Shot(0), 21);
  ExpectIndexPage(rig().Shot(1), 3);
  ExpectIndexPage(rig().Shot(2), 2);
}

TEST_F(DictionaryBrowserTest, PgDnOnTheLastPageDoesNothing) {
  StartText("REF0070");
  terminal().AddKey(kKeyPgDn);  // objects 83..101: the last page, filled
  Snap();
  terminal().AddKey(kKeyPgDn);
  Snap();

  Browse(kIndexNames);
  ASSERT_EQ(rig().ShotCount(), 2u);
  ExpectIndexPage(rig().Shot(0), 83);
  ExpectIndexPage(rig().Shot(1), 83);
}

// Index names: objects 2..101, H = 102, so the last page shows 83..101.
struct PageKeysCase {
  const char* start_text;
  std::vector<KeyCode> keys;
  int first_object;  // on row 1 afterwards; the page then holds 19 objects from there
};

class DictionaryPageKeysTest : public DictionaryBrowserTest,
                               public ::testing::WithParamInterface<PageKeysCase> {};

TEST_P(DictionaryPageKeysTest, PgUpAndPgDnCountFromTheObjectLastRead) {
  StartText(GetParam().start_text);
  for (KeyCode key : GetParam().keys) terminal().AddKey(key);
  Snap();
  Browse(kIndexNames);
  ASSERT_EQ(rig().ShotCount(), 1u);
  ExpectIndexPage(rig().Shot(0), GetParam().first_object);
}

INSTANTIATE_TEST_SUITE_P(
    PageKeys, DictionaryPageKeysTest,
    ::testing::Values(
        PageKeysCase{"REF0030", {kKeyPgUp}, 12},  // ends with 30, which began the old page
        PageKeysCase{"REF0010", {kKeyPgUp}, 2},   // not before the first object
        PageKeysCase{"ZZZ", {kKeyPgUp}, 65},      // from the last page: ends with 83
        PageKeysCase{"REF0060", {kKeyPgDn}, 79},  // begins with 79, which did not fit
        PageKeysCase{"REF0065", {kKeyPgDn}, 83},  // 84 would not fill the page
        PageKeysCase{"ZZZ", {kKeyPgUp, kKeyPgDn}, 83},
        PageKeysCase{"", {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn}, 78},
        PageKeysCase{"", {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn}, 83}));

TEST_F(DictionaryBrowserTest, ALetterJumpsAsIfItWereTheStartText) {
  StartText("");
  terminal().AddKey(KeyForChar('k'));
  Snap();
  terminal().AddKey(KeyForChar('N'));
  Snap();
  terminal().AddKey(KeyForChar('z'));  // after every author: the last page, filled
  Snap();

  Browse(kAuthors);
  ASSERT_EQ(rig().ShotCount(), 3u);
  EXPECT_EQ(EntryText(rig().Shot(0), 1), "KAPPA");
  EXPECT_EQ(EntryText(rig().Shot(0), 2), "KELLER");
  EXPECT_EQ(EntryText(rig().Shot(1), 1), "NAME01");
  EXPECT_EQ(EntryText(rig().Shot(1), 19), "NAME19");
  EXPECT_EQ(EntryText(rig().Shot(2), 1), "NAME12");
  EXPECT_EQ(EntryText(rig().Shot(2), 19), "NAME30");
}

TEST_F(DictionaryBrowserTest, TheLastObjectsCountComesFromTheReverseList) {
  StartText("");
  Snap();
  Browse(kKeywords);
  ASSERT_EQ(rig().ShotCount(), 1u);
  const Snapshot& s = rig().Shot(0);
  EXPECT_EQ(EntryText(s, 1), "ALPHA");
  EXPECT_EQ(CountText(s, 1), "     1");
  EXPECT_EQ(EntryText(s, 2), "KINASE");
  EXPECT_EQ(CountText(s, 2), "    12");
  EXPECT_EQ(EntryText(s, 3), "ZYMASE");
  EXPECT_EQ(CountText(s, 3), "     3");
  EXPECT_EQ(EntryText(s, 4), "");
}

// The parameter says whether the bank has reverse files.
class DictionaryReverseTest : public DictionaryBrowserTest,
                              public ::testing::WithParamInterface<bool> {
 public:
  DictionaryReverseTest() : DictionaryBrowserTest(GetParam()) {}
};

TEST_P(DictionaryReverseTest, EnterSendsTheEntrysReferencesToTheBuffer) {
  rig().session.buffer.Append(3);
  rig().session.buffer.Append(50);
  StartText("");
  terminal().AddKey(kKeyUp);  // the page ended with the last object: the highlight starts there
  terminal().AddKey(kKeyEnter);
  terminal().AddIdle(1);  // lets a scan (no reverse files) run without seeing a key
  Snap();                 // taken by the confirmation
  Snap();

  Browse(kKeywords);
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_NE(rig().Shot(0).Text(1, 15, 80).find(" OK, continue.."), std::string::npos);
  EXPECT_EQ(EntryText(rig().Shot(1), 2), "KINASE") << "the page is not redrawn";
  const ReferenceBuffer& buffer = rig().session.buffer;
  EXPECT_EQ(buffer.Count(), 13);
  for (int n = 2; n <= 13; ++n) EXPECT_TRUE(buffer.Contains(n)) << n;
  EXPECT_EQ(buffer.At(1), 3);
  EXPECT_EQ(buffer.At(2), 50);
  ExpectSlotsClosed();
}

TEST_F(DictionaryBrowserTest, AfterEnterTheDictionaryAndItsCountsAreReadAgain) {
  StartText("");
  terminal().AddKey(kKeyEnter);  // REF0002, held by reference 2
  Snap();                        // taken by the confirmation
  terminal().AddKey(kKeyPgDn);
  Snap();

  Browse(kIndexNames);
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_NE(rig().Shot(0).Text(1, 15, 80).find(" OK, continue.."), std::string::npos);
  ExpectIndexPage(rig().Shot(1), 21);
  for (int row = 1; row <= 19; ++row) EXPECT_EQ(CountText(rig().Shot(1), row), "     1") << row;
  EXPECT_EQ(rig().session.buffer.Count(), 1);
  EXPECT_TRUE(rig().session.buffer.Contains(2));
  ExpectSlotsClosed();
}

TEST_P(DictionaryReverseTest, CountsAreShownOnlyWithReverseFiles) {
  StartText("");
  Snap();
  Browse(kIndexNames);
  ASSERT_EQ(rig().ShotCount(), 1u);
  EXPECT_EQ(EntryText(rig().Shot(0), 1), "REF0002");
  EXPECT_EQ(CountText(rig().Shot(0), 1), GetParam() ? "     1" : "      ");
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, DictionaryReverseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

TEST_F(DictionaryBrowserTest, PickModeEscGivesMinusOne) {
  std::int32_t object = 77;
  terminal().AddKey(kKeyEsc);  // the prompt
  terminal().AddKey(kKeyEsc);  // the browser
  EXPECT_EQ(Browse(kAuthors, DictionaryMode::kPick, &object), std::nullopt);
  EXPECT_EQ(object, -1);
  ExpectSlotsClosed();
}

TEST_F(DictionaryBrowserTest, PickModeGivesBasePlusRowAndTheRowText) {
  std::int32_t object = 0;
  StartText("REF0041");  // base 40
  Snap();
  terminal().AddKeys({kKeyDown, kKeyDown, kKeyEnter});

  const std::optional<std::string> text = Browse(kIndexNames, DictionaryMode::kPick, &object);
  EXPECT_EQ(object, 43);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->substr(0, 75), Format(" %-68.68s %5ld", "REF0043", 1L));
  ASSERT_EQ(rig().ShotCount(), 1u);
  EXPECT_NE(rig().Shot(0).Text(1, 22, 80).find("Enter - take record"), std::string::npos);
}

TEST_F(DictionaryBrowserTest, PickModeOnAPageEndingTheDictionaryStartsOnItsLastRow) {
  std::int32_t object = 0;
  StartText("ZZZ");
  terminal().AddKey(kKeyEnter);
  const std::optional<std::string> text = Browse(kIndexNames, DictionaryMode::kPick, &object);
  EXPECT_EQ(object, 101);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->substr(1, 7), "REF0101");
}

TEST(DictionaryEmptyTest, AnEmptyDictionaryHasNothingToTake) {
  std::vector<SourceReference> refs = testing::NumberedReferences(3);
  refs[0].keywords = {"KINASE"};
  const FixtureBank bank(refs);
  // The keyword dictionary index cut down to its header, before anything reads the bank:
  // EndRecord 2, no objects.
  bool cut = false;
  for (const auto& entry : std::filesystem::directory_iterator(bank.dir())) {
    if (UpperAscii(entry.path().filename().string()) != "KW2.BAN") continue;
    const char header[4] = {2, 0, 0, 0};
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc).write(header, sizeof header);
    cut = true;
  }
  ASSERT_TRUE(cut);
  BrowseRig rig(bank.dir());
  ASSERT_TRUE(rig.session.bank.bank().FieldPresent(kKeywords));
  std::int32_t object = 0;
  rig.terminal.AddKey(kKeyEnter);  // an empty start text
  rig.terminal.AddSnapshot();
  rig.terminal.AddKeys({kKeyDown, kKeyEnter, kKeyPgDn, kKeyPgUp, KeyForChar('m'), kKeyEnter});
  rig.terminal.AddKey(kKeyEsc);

  EXPECT_EQ(BrowseDictionary(rig.session, kKeywords, DictionaryMode::kPick, &object),
            std::nullopt);
  EXPECT_EQ(object, -1);
  EXPECT_TRUE(rig.terminal.ScriptExhausted());
  ASSERT_EQ(rig.ShotCount(), 1u);
  for (int row = 1; row <= 19; ++row) EXPECT_EQ(EntryText(rig.Shot(0), row), "") << row;
}

TEST(DictionaryAbsentFieldTest, AFieldTheBankLacksIsRefused) {
  BuildOptions options;
  options.omit_fields = {kKeywords};
  const FixtureBank bank(testing::NumberedReferences(3), options);
  BrowseRig rig(bank.dir());
  rig.terminal.AddSnapshot();  // taken by the message window
  std::int32_t object = 77;
  EXPECT_EQ(BrowseDictionary(rig.session, kKeywords, DictionaryMode::kPick, &object),
            std::nullopt);
  EXPECT_EQ(object, 77);
  ASSERT_EQ(rig.ShotCount(), 1u);
  EXPECT_NE(rig.Shot(0).Text(1, 15, 80).find(" Unavailable in Your bank configuration..."),
            std::string::npos);
}

TEST_F(DictionaryBrowserTest, TheTypeMenuOpensTheChosenDictionary) {
  const std::string before = ScreenText(rig().ui.console);
  Snap();
  terminal().AddKeys({kKeyDown, kKeyDown, kKeyDown, kKeyDown});  // row 4 is skipped
  terminal().AddKey(KeyForChar('x'));                           // ignored: the menu again
  terminal().AddKey(kKeyEnter);
  StartText("");
  Snap();

  ShowDictionary(rig().session);
  ASSERT_EQ(rig().ShotCount(), 2u);
  const Snapshot& menu = rig().Shot(0);
  EXPECT_NE(menu.Text(14, 5, 53).find(" Select Dictionary Type "), std::string::npos);
  const char* lines[] = {"  Indexes", "  Titles", "  Journals", "", "  Authors", "  Keywords"};
  for (int row = 0; row < 6; ++row) {
    std::string text = menu.Text(15, 6 + row, 51);
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, lines[row]);
  }
  EXPECT_EQ(menu.Attr(17, 7), 0x02) << "green on black";
  EXPECT_EQ(EntryText(rig().Shot(1), 1), "ALPHA");
  EXPECT_EQ(ScreenText(rig().ui.console), before);
}

TEST_F(DictionaryBrowserTest, EscOnTheTypeMenuEndsTheCommand) {
  const std::string before = ScreenText(rig().ui.console);
  terminal().AddKey(kKeyEsc);
  Snap();  // never taken
  ShowDictionary(rig().session);
  EXPECT_EQ(rig().ShotCount(), 0u);
  EXPECT_EQ(ScreenText(rig().ui.console), before);
}

}  // namespace
}  // namespace velmorandet
