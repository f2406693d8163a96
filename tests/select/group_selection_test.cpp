/*
 * Drives GroupContextSelection with scripted keys: contexts are set on the dialogue's three lines,
 * title, author and keyword, and F1 starts the selection. GroupScript turns such steps into keys
 * relative to the line on which it believes the selector stands, so its calls must follow the
 * order in which the dialogue reads them. The title is typed and may hold "-" for any character
 * after the first, while author and keyword are whole entries picked in a dictionary browser. The
 * buffer is then compared with PlainAnswer or with listed references, and snapshots, alerts and
 * tones show the steps between.
 */
#include "select/group_selection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "gtest/gtest.h"
#include "select/sample_bank.h"
#include "browse/reference_scan.h"
#include "select/select_rig.h"
#include "support/test_screen.h"
#include "ui/pointer.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

// The dialogue's text area starts at screen column 10, row 15; a context is shown from window
// column 15 (screen column 24), yellow on red.
constexpr int kTitleRow = 15, kAuthorRow = 16, kKeywordRow = 17, kContextColumn = 24;
// The background is in the high four bits and the foreground in the low four: 4 * 16 + 14 = 78.
constexpr std::uint8_t kContextAttr = 4 << 4 | 14;
constexpr const char* kNoSuchObjects = "No such objects in bank!";

// The contexts of one selection; an empty optional is a context not set.
struct Contexts {
  // An optional holding an empty string is a context that is set; an empty title matches no
  // reference, whereas an unset one excludes none.
  std::optional<std::string> title, author, keyword;
};

// The plain answer: the references that hold every context that is set.
ReferenceSet PlainAnswer(const Contexts& contexts) {
  // Starts from every reference and narrows the set once for each context that is set. With no
  // context it would return the whole bank, while the dialogue then selects nothing, so callers
  // must set at least one.
  const std::vector<SourceReference> refs = SampleReferences();
  ReferenceSet all;
  for (std::size_t i = 0; i < refs.size(); ++i) all.insert(static_cast<std::int32_t>(i + 2));
  // set_intersection reads both sets in ascending order. The result is collected in a second set
  // because the first is still being read.
  const auto keep = [&all](const ReferenceSet& holders) {
    ReferenceSet both;
    std::set_intersection(all.begin(), all.end(), holders.begin(), holders.end(),
                          std::inserter(both, both.begin()));
    all = both;
  };
  if (contexts.author) {
    // Author and keyword must equal the whole value, as they are picked entries; the title below
    // is a pattern that may match anywhere in the value.
    keep(ReferencesWhere(refs, kAuthors,
                         [&](const std::string& v) { return v == *contexts.author; }));
  }
  if (contexts.keyword) {
    keep(ReferencesWhere(refs, kKeywords,
                         [&](const std::string& v) { return v == *contexts.keyword; }));
  }
  if (contexts.title) {
    keep(ReferencesWhere(refs, kTitles,
                         [&](const std::string& v) { return WildcardHolds(v, *contexts.title); }));
  }
  return all;
}

// Writes the keys of the dialogue into the rig's script, keeping track of the selector's line.
class GroupScript {
 public:
  explicit GroupScript(SelectRig& rig) : rig_(rig) {}

  void MoveTo(int line) {
    for (; line_ < line; ++line_) rig_.terminal.AddKey(kKeyDown);
    for (; line_ > line; --line_) rig_.terminal.AddKey(kKeyUp);
  }
  void Enter(int line) {
    MoveTo(line);
    rig_.terminal.AddKey(kKeyEnter);
  }
  // The title must not be set yet: Enter on a set context clears it without asking, and the typed
  // text would then go to the dialogue's menu.
  void SetTitle(std::string_view typed) {
    Enter(1);
    rig_.Type(typed);
  }
  // Picks the dictionary entry: the browser opens (no start text) on its last row.
  void Pick(FieldKind kind, const std::string& entry) {
    const std::int32_t object = rig_.ObjectOf(kind, entry);
    // A missing entry gives 0. The assertion leaves Pick before a key is written, but the calling
    // test goes on with this context unset.
    ASSERT_NE(object, 0) << entry;
    // DictionaryEnd is one past the last object, so the browser's last row is one less.
    const std::int32_t last = rig_.DictionaryEnd(kind) - 1;
    Enter(kind == kAuthors ? 2 : 3);
    // An empty answer to the question for a start text.
    rig_.Type("");
    // Walks up one object a key: with last 7 and object 5 it writes two.
    for (std::int32_t o = last; o > object; --o) rig_.terminal.AddKey(kKeyUp);
    rig_.terminal.AddKey(kKeyEnter);
  }
  // Works down the lines from title to keyword, and expects each context it is given to be still
  // unset.
  void Set(const Contexts& contexts) {
    if (contexts.title) SetTitle(*contexts.title);
    if (contexts.author) Pick(kAuthors, *contexts.author);
    if (contexts.keyword) Pick(kKeywords, *contexts.keyword);
  }
  // F1, the answer to " Append old buffer?" when one is given, then nothing, so that the scans
  // run to their end; snapshots are taken by the scans before that.
  void Select(std::string_view answer = "", int snapshots = 0) {
    // An answer is needed exactly when the buffer holds references and a context is set, since
    // otherwise the append question does not appear.
    rig_.terminal.AddKey(kKeyF1);
    rig_.terminal.AddText(answer);
    rig_.AddSnapshots(snapshots);
    rig_.Pause();
  }
  // Esc: closes the buffer display or the message after a selection, or ends the dialogue.
  void Esc() { rig_.terminal.AddKey(kKeyEsc); }

 private:
  SelectRig& rig_;
  // The dialogue opens with the selector on its first line, and this has to start there too.
  int line_ = 1;
};

class GroupSelectionTest : public ::testing::TestWithParam<bool> {
 protected:
  SelectRig& rig() { return rig_; }
  GroupScript& script() { return script_; }
  void Run() { GroupContextSelection(rig_.session); }

 private:
  SelectRig rig_{SampleBank(GetParam()).dir()};
  // Keeps a reference to rig_, which must therefore stay declared before it.
  GroupScript script_{rig_};
};

TEST_P(GroupSelectionTest, SelectsTheReferencesHoldingEveryContextThatIsSet) {
  const Contexts cases[] = {
      {std::nullopt, "SMITH J.", "KINASE"},
      {std::nullopt, "BROWN C.", "TRANSPORT"},
      {"KINASE", "JONES A.", std::nullopt},
      {"KIN-SE", "SMITH J.", "KINASE"},
      {"T-CELL", std::nullopt, std::nullopt},  // "-" stands for any character: TXCELL too
      {"-", std::nullopt, "T-CELL"},           // the first character is literal
      {"GAT", std::nullopt, "TRANSPORT"},
      {"KINASE", "SMITHSON K.", std::nullopt},  // a single candidate
      {"A", "WHITE D.", std::nullopt},
      {std::nullopt, "MILLER B.", std::nullopt},
      {std::nullopt, std::nullopt, "PHOSPHATASE"},
  };
  for (const Contexts& c : cases) {
    // Contexts stay set between selections and the buffer keeps its references, so each case gets
    // a rig and a script of its own, which hide nothing from the case before.
    SelectRig rig(SampleBank(GetParam()).dir());
    GroupScript script(rig);
    script.Set(c);
    script.Select();
    script.Esc();
    GroupContextSelection(rig.session);
    const ReferenceSet expected = PlainAnswer(c);
    EXPECT_EQ(rig.BufferSet(), expected) << c.title.value_or("-") << " / " << c.author.value_or("-")
                                         << " / " << c.keyword.value_or("-");
    // BufferSet would hide a reference entered twice; the length of the buffer shows it.
    EXPECT_EQ(rig.Buffer().size(), expected.size()) << "each reference once";
    EXPECT_EQ(WindowDepth(rig.ui), 0);
  }
}

TEST_P(GroupSelectionTest, AnAuthorAndAKeywordKeepTheReferencesHoldingBoth) {
  script().Set({std::nullopt, "SMITH J.", "KINASE"});
  script().Select();
  Run();
  // SMITH J. is in 2, 5, 7 and 11, KINASE in 2, 3, 5, 7 and 10; both are in 2, 5 and 7.
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 5, 7}));
}

TEST_P(GroupSelectionTest, AnAuthorsReferenceStaysExactlyWhenItsTitleHoldsTheContext) {
  // JONES A.: 2 "KINASE ACTIVITY ...", 3 "kinase in lower case", 8 "NO ABSTRACT HERE".
  script().Set({"KINASE", "JONES A.", std::nullopt});
  script().Select();
  Run();
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 3})) << "kinase holds KINASE in either case";
}

TEST_P(GroupSelectionTest, AnEmptyTitleContextIsSetAndMatchesNoTitle) {
  rig().Preload({4});
  script().SetTitle("");
  script().Select("Y");
  script().Esc();
  Run();
  // The empty title counts as a context, so the selection runs and finds nothing, instead of being
  // turned down for lack of contexts. The answer Y keeps reference 4.
  EXPECT_EQ(rig().AlertsShown(kNoSuchObjects), 1);
  EXPECT_EQ(rig().Buffer(), std::vector<std::int32_t>{4});
  EXPECT_EQ(rig().AlertsShown("Empty contexts"), 0);
}

TEST_P(GroupSelectionTest, EnterOnASetContextClearsItAndASecondEnterAsksAgain) {
  script().SetTitle("kinase");
  rig().AddSnapshots(1);
  script().Enter(1);
  rig().AddSnapshots(1);
  script().SetTitle("ABC");
  rig().AddSnapshots(1);
  script().Select();
  script().Esc();
  Run();
  ASSERT_GE(rig().terminal.snapshots.size(), 3u);
  const Console& set = rig().terminal.snapshots[0];
  EXPECT_EQ(RowText(set, kTitleRow, kContextColumn, kContextColumn + 29),
            "KINASE" + std::string(24, ' '));
  const Console& cleared = rig().terminal.snapshots[1];
  EXPECT_EQ(RowText(cleared, kTitleRow, kContextColumn, kContextColumn + 29), std::string(30, ' '));
  const Console& again = rig().terminal.snapshots[2];
  EXPECT_EQ(RowText(again, kTitleRow, kContextColumn, kContextColumn + 5), "ABC   ");
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{5, 10}));
}

TEST_P(GroupSelectionTest, APickedEntryIsShownWithoutItsFirstCharacter) {
  script().Pick(kAuthors, "SMITHSON K.");
  script().Pick(kKeywords, "T-CELL");
  rig().AddSnapshots(1);
  script().Esc();
  Run();
  ASSERT_EQ(rig().terminal.snapshots.size(), 1u);
  const Console& shot = rig().terminal.snapshots[0];
  // The 11 characters of the name and 19 blanks fill the 30 columns of the context; the last blank
  // lies just outside it.
  EXPECT_EQ(RowText(shot, kAuthorRow, kContextColumn, kContextColumn + 30),
            "SMITHSON K." + std::string(19, ' ') + " ");
  // After the second pick the selector is on the keyword line, so the author line shows the
  // colours of a context.
  EXPECT_EQ(shot.At(kContextColumn, kAuthorRow).attr, kContextAttr) << "not the selector's line";
  EXPECT_EQ(RowText(shot, kKeywordRow, kContextColumn, kContextColumn + 6), "T-CELL ");
  EXPECT_TRUE(rig().Buffer().empty()) << "nothing selected without F1";
}

TEST_P(GroupSelectionTest, F1WithoutContextsDoesNothing) {
  rig().Preload({6});
  script().Select();
  script().Esc();
  Run();
  EXPECT_EQ(rig().AlertsShown("Empty contexts, nothing to do.."), 1);
  // The contexts are checked before the append question, so the old buffer is not put at risk and
  // reference 6 stays.
  EXPECT_FALSE(rig().EverShown(" Append old buffer?"));
  EXPECT_EQ(rig().Buffer(), std::vector<std::int32_t>{6});
}

TEST_P(GroupSelectionTest, AnswerNThenNothingFoundLeavesTheBufferEmpty) {
  rig().Preload({6, 9});
  script().SetTitle("NOWHERE");
  script().Select("N");
  script().Esc();
  Run();
  EXPECT_TRUE(rig().Buffer().empty());
  EXPECT_EQ(rig().AlertsShown(kNoSuchObjects), 1);
}

TEST_P(GroupSelectionTest, AnswerYKeepsTheOldReferencesAndTheBufferIsShownAtTheEnd) {
  rig().Preload({9, 5});
  script().Pick(kAuthors, "SMITH J.");
  script().Select("Y");
  // Written after the pause that ends Select, so that the scans do not take this key and the
  // buffer display does.
  rig().AddSnapshots(1);  // taken by the buffer display
  script().Esc();
  Run();
  // SMITH J. gives 2, 5, 7 and 11. Reference 5 is already there, so three are added to the two old
  // ones.
  EXPECT_EQ(rig().Buffer().size(), 5u);
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 5, 7, 9, 11}));
  EXPECT_EQ(rig().Buffer()[0], 9);
  ASSERT_EQ(rig().terminal.snapshots.size(), 1u);
  const std::string screen = ScreenText(rig().terminal.snapshots[0]);
  EXPECT_NE(screen.find(" Buffer "), std::string::npos);
  EXPECT_NE(screen.find(" In total: 5 reference number(s)"), std::string::npos);
}

TEST_P(GroupSelectionTest, TheContextsStaySetForTheNextSelection) {
  script().Pick(kKeywords, "TRANSPORT");
  script().Select();
  script().Esc();  // the buffer display
  script().SetTitle("GAT");
  // The first selection has filled the buffer, so the question appears now. N drops its result,
  // and reference 11 remains as the one that holds both TRANSPORT, still set, and GAT.
  script().Select("N");
  script().Esc();
  Run();
  EXPECT_EQ(rig().BufferSet(), ReferenceSet{11});
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, GroupSelectionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

TEST(GroupTitleCheckTest, EscDuringTheTitleCheckDropsTheCandidatesNotYetTested) {
  // KINASE: 2, 3, 5, 7, 10 (read from the reverse files, without a scan); the titles of 2, 3 (in
  // lower case) and 7 hold K. The check stops at the third candidate, so that 7 is never tested.
  SelectRig rig(SampleBank(true).dir());
  GroupScript script(rig);
  script.Set({"K", std::nullopt, "KINASE"});
  // Written by hand, because Select would put a pause before the Esc and the check would run to
  // its end.
  rig.terminal.AddKey(kKeyF1);
  rig.AddSnapshots(2);  // other keys, dropped by the check of candidates 2 and 3
  rig.terminal.AddKey(kKeyEsc);
  rig.Pause();
  script.Esc();
  GroupContextSelection(rig.session);
  // Stopping keeps the candidates already accepted.
  EXPECT_EQ(rig.BufferSet(), (ReferenceSet{2, 3}));
}

TEST(GroupTitleCheckTest, TheCheckShowsEachCandidateWhoseTitleHoldsTheContext) {
  SelectRig rig(SampleBank(true).dir());
  GroupScript script(rig);
  // With reverse files no reference scan takes keys first, so each snapshot key goes to the check
  // of one candidate.
  script.Set({"K", std::nullopt, "KINASE"});
  script.Select("", 5);  // one per candidate; the last taken before candidate 10 is tested
  script.Esc();
  GroupContextSelection(rig.session);
  ASSERT_EQ(rig.terminal.snapshots.size(), 5u);
  const std::string screen = ScreenText(rig.terminal.snapshots[4]);
  EXPECT_NE(screen.find(" Check selected reference(s) on the context presence "),
            std::string::npos);
  EXPECT_NE(screen.find(" KINASE ACTIVITY OF T-CELL RECEPTORS "), std::string::npos);
  EXPECT_NE(screen.find(" kinase in lower case "), std::string::npos);
  EXPECT_NE(screen.find(" TWO SMITHS IN ONE PAPER ON KINASE "), std::string::npos);
  // The map counts the five candidates, not the references of the bank.
  EXPECT_NE(screen.find("  Search map (5 objects)"), std::string::npos);
  // The titles of 5 and 10 do not hold K, which leaves three references and so three clicks.
  EXPECT_EQ(rig.BufferSet(), (ReferenceSet{2, 3, 7}));
  TestScreen probe;
  MiddleClick(probe.ui);
  EXPECT_EQ(rig.speaker().tones, std::vector<FakeSpeaker::Tone>(3, probe.speaker.tones.at(0)))
      << "the middle click for each candidate kept";
}

TEST(GroupAbsentFieldTest, AFieldTheBankLacksCannotBeSet) {
  BuildOptions options;
  options.omit_fields = {kKeywords};
  const FixtureBank bank(SampleReferences(), options);
  SelectRig rig(bank.dir());
  GroupScript script(rig);
  // Enter on the keyword line brings up the message instead of the browser. The keyword stays
  // unset, so the F1 that follows finds no context and gives the second message.
  script.Enter(3);
  script.Esc();  // the message
  script.Select();
  script.Esc();
  GroupContextSelection(rig.session);
  EXPECT_EQ(rig.AlertsShown(" Unavailable in Your bank configuration..."), 1);
  EXPECT_EQ(rig.AlertsShown("Empty contexts, nothing to do.."), 1);
}

}  // namespace
}  // namespace velmorandet::testing
