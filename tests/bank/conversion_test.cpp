#include "bank/conversion.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "bank/record_access.h"
#include "bank/text_expansion.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::RawBank;
using testing::RawBankContents;
using testing::RawReference;
using testing::RecordFile;

constexpr std::int32_t kSentinel = -7;

// References 2 .. 5: three authors, one author shared with reference 4, none, one.
std::vector<RawReference> SampleReferences() {
  std::vector<RawReference> refs(4);
  refs[0].index = "SMITH90";
  refs[0].title = "Alpha helices";
  refs[0].authors = {"Smith J.", "Doe A.", "Roe R."};
  refs[0].keywords = {"helix"};
  refs[1].index = "KAY91";
  refs[1].title = "Beta sheets";
  refs[1].authors = {"Kay B."};
  refs[2].index = "DOE92";
  refs[2].authors = {"Doe A."};
  refs[2].keywords = {"helix", "DNA"};
  refs[3].index = "ROE93";
  refs[3].title = "Alpha helices";
  return refs;
}

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }
  void Reopen() {
    if (contents_.fields.empty()) contents_ = WriteRawBank(raw_, SampleReferences());
    AimBankAt(bank_, raw_.dir());
  }
  std::vector<std::string> TextsOf(FieldKind kind, const std::vector<std::int32_t>& pointers) {
    OpenFileSet(bank_, 2, kind);
    std::vector<std::string> texts;
    for (std::int32_t p : pointers) {
      texts.emplace_back();
      ExpandText(bank_, kind, texts.back(), p);
    }
    CloseSlot(bank_, BankSlot::kDictionary);
    CloseSlot(bank_, BankSlot::kText);
    return texts;
  }
  std::int32_t ObjectOf(FieldKind kind, const std::string& text) {
    return contents_.fields.at(kind).object_of.at(text);
  }
  RawBank raw_;
  RawBankContents contents_;
  TestBank bank_;
};

TEST_F(ConversionTest, ThreeAuthorsGiveThreeAndTheEntryAfterTheRunHoldsZero) {
  std::array<std::int32_t, 10> list;
  list.fill(kSentinel);
  ASSERT_EQ(FieldValuesOfReference(bank_, 2, list, kAuthors), 3);
  EXPECT_EQ(list[3], 0);
  EXPECT_EQ(list[4], kSentinel);
  EXPECT_EQ(TextsOf(kAuthors, {list[0], list[1], list[2]}),
            (std::vector<std::string>{"Smith J.", "Doe A.", "Roe R."}));
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kValue));
}

TEST_F(ConversionTest, SingleValuedFieldsGiveOneTextPointer) {
  std::array<std::int32_t, 4> list;
  list.fill(kSentinel);
  ASSERT_EQ(FieldValuesOfReference(bank_, 5, list, kTitles), 1);
  EXPECT_EQ(list[1], kSentinel);
  EXPECT_EQ(TextsOf(kTitles, {list[0]}), std::vector<std::string>{"Alpha helices"});
  std::array<std::int32_t, 4> other;
  ASSERT_EQ(FieldValuesOfReference(bank_, 2, other, kTitles), 1);
  EXPECT_EQ(other[0], list[0]);  // a value is stored once
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kValue));
}

TEST_F(ConversionTest, FieldValueTextsExpandTheValuesInTheReferencesOrder) {
  using Texts = std::vector<std::string>;
  std::array<std::int32_t, 10> list;
  EXPECT_EQ(FieldValueTexts(bank_, 2, kAuthors, list), (Texts{"Smith J.", "Doe A.", "Roe R."}));
  EXPECT_EQ(FieldValueTexts(bank_, 4, kKeywords, list), (Texts{"helix", "DNA"}));
  EXPECT_EQ(FieldValueTexts(bank_, 5, kTitles, list), Texts{"Alpha helices"});
  EXPECT_EQ(FieldValueTexts(bank_, 5, kAuthors, list), Texts{});
  EXPECT_EQ(FieldValueTexts(bank_, 2, kAuthors, std::span(list).first(2)),
            (Texts{"Smith J.", "Doe A."}));
  for (BankSlot slot : {BankSlot::kValue, BankSlot::kDictionary, BankSlot::kText}) {
    EXPECT_FALSE(SlotOpen(bank_, slot));
  }
}

TEST_F(ConversionTest, NoValueGivesZero) {
  std::array<std::int32_t, 4> list;
  list.fill(kSentinel);
  struct Case {
    std::int32_t r;
    int kind;  // a field code, known or not
  };
  const std::vector<Case> cases = {
      {1, kAuthors},   {6, kAuthors},  {0, kTitles},    {-3, kTitles}, {6, kTitles},
      {5, kAuthors},   {3, kKeywords}, {4, kTitles},    {2, kCcField}, {2, kAbstracts},
      {2, 30},         {2, 100},       {INT32_MAX, kIndexNames},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldValuesOfReference(bank_, c.r, list, FieldKindOf(c.kind)), 0)
        << "reference " << c.r << " kind " << c.kind;
  }
  EXPECT_EQ(list[0], kSentinel);
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kValue));
}

TEST_F(ConversionTest, AbsentReferenceTableGivesZero) {
  raw_.Remove("kw0.ban");
  Reopen();
  std::array<std::int32_t, 4> list;
  EXPECT_EQ(FieldValuesOfReference(bank_, 4, list, kKeywords), 0);
}

TEST_F(ConversionTest, RunStopsAtTheCapacityOfTheList) {
  std::array<std::int32_t, 4> storage;
  storage.fill(kSentinel);
  EXPECT_EQ(FieldValuesOfReference(bank_, 2, std::span(storage).first(2), kAuthors), 2);
  EXPECT_NE(storage[0], kSentinel);
  EXPECT_NE(storage[1], kSentinel);
  EXPECT_EQ(storage[2], kSentinel);
  EXPECT_EQ(FieldValuesOfReference(bank_, 2, std::span<std::int32_t>(), kAuthors), 0);
}

TEST_F(ConversionTest, RunWithoutItsClosingZeroEndsAtTheEndOfTheFile) {
  raw_.Write("au_ra1.ban", RecordFile({7, 8, 9}));  // reference 2's run: no closing 0
  raw_.Write("au_ra0.ban", RecordFile({3, 0, 0, 0}));
  Reopen();
  std::array<std::int32_t, 10> list;
  list.fill(kSentinel);
  EXPECT_EQ(FieldValuesOfReference(bank_, 2, list, kAuthors), 2);
  EXPECT_EQ(list[0], 8);
  EXPECT_EQ(list[1], 9);
  EXPECT_EQ(list[2], 0);
}

TEST_F(ConversionTest, SharedReferenceIsReturnedOncePerObjectLaterObjectsFirst) {
  std::array<std::int32_t, 20> out;
  const std::vector<std::int32_t> objects = {ObjectOf(kAuthors, "Doe A."),
                                             ObjectOf(kAuthors, "Roe R.")};
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, objects, kAuthors), 3);
  EXPECT_EQ((std::vector<std::int32_t>(out.begin(), out.begin() + 3)),
            (std::vector<std::int32_t>{2, 2, 4}));
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kReverseIndex));
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kReverseList));
}

TEST_F(ConversionTest, ReverseSlotsOpenedByTheCallerStayOpen) {
  OpenReversePair(bank_, kKeywords);
  std::array<std::int32_t, 20> out;
  const std::vector<std::int32_t> objects = {ObjectOf(kKeywords, "helix")};
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, objects, kKeywords), 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 4);
  EXPECT_TRUE(SlotOpen(bank_, BankSlot::kReverseIndex));
  EXPECT_TRUE(SlotOpen(bank_, BankSlot::kReverseList));
}

TEST_F(ConversionTest, AbsentFieldConvertsToNothingSilently) {
  const std::vector<std::int32_t> objects = {ObjectOf(kKeywords, "helix")};
  raw_.Remove(ReferenceTableName(kKeywords));  // the reverse files stay
  Reopen();
  std::array<std::int32_t, 20> out;
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, objects, kKeywords), 0);
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, objects, FieldKindOf(60)), 0);
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, objects, FieldKindOf(-1)), 0);
}

TEST_F(ConversionTest, DamagedRunStartsGiveNoReferences) {
  raw_.Write("0au_ra.rev", RecordFile({-5, INT32_MAX, 1000, 0}));
  Reopen();
  std::array<std::int32_t, 20> out;
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, std::vector<std::int32_t>{2, 3, 4, 5, 9,
                                                                                  -1, 0},
                                       kAuthors),
            0);
}

TEST_F(ConversionTest, RunWithoutItsClosingZeroEndsAtTheEndOfTheReverseList) {
  raw_.Write("0au_ra.rev", RecordFile({2}));
  raw_.Write("1au_ra.rev", RecordFile({3, 4, 5}));
  Reopen();
  std::array<std::int32_t, 20> out;
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, std::vector<std::int32_t>{2}, kAuthors),
            3);
}

TEST_F(ConversionTest, NumbersBelowTwoInARunAreNoReferences) {
  // A damaged run: -3 and 1 name no reference; the run goes on after them.
  raw_.Write("0au_ra.rev", RecordFile({2}));
  raw_.Write("1au_ra.rev", RecordFile({-3, 4, 1, 5, 0}));
  Reopen();
  std::array<std::int32_t, 20> out;
  ASSERT_EQ(ConvertObjectsToReferences(bank_, out, 1998, std::vector<std::int32_t>{2}, kAuthors),
            2);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 5);
}

// One keyword held by `references` references (2 .. references + 1), written as reverse files.
void WriteCrowdedKeyword(const RawBank& raw, std::int32_t references) {
  std::vector<std::int32_t> run;
  for (std::int32_t r = 2; r < references + 2; ++r) run.push_back(r);
  run.push_back(0);
  raw.Write("0kw.rev", RecordFile({2}));
  raw.Write("1kw.rev", RecordFile(run));
}

// An overflow is told by the count: limit + 1 (the caller then shows the warning).
TEST_F(ConversionTest, OverflowGivesLimitPlusOneEntries) {
  WriteCrowdedKeyword(raw_, 2100);
  Reopen();
  std::vector<std::int32_t> out(2000, kSentinel);
  const std::vector<std::int32_t> objects = {2, 2};  // 4200 references behind them
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 1998, objects, kKeywords), 1999);
  for (int i = 0; i < 1999; ++i) ASSERT_EQ(out[i], i + 2) << "entry " << i;
  EXPECT_EQ(out[1999], kSentinel);
}

TEST_F(ConversionTest, ExactlyTheLimitDoesNotOverflow) {
  WriteCrowdedKeyword(raw_, 3);
  Reopen();
  std::array<std::int32_t, 4> out;
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 3, std::vector<std::int32_t>{2}, kKeywords), 3);
  EXPECT_EQ(ConvertObjectsToReferences(bank_, out, 2, std::vector<std::int32_t>{2}, kKeywords), 3);
}

TEST_F(ConversionTest, OutputShorterThanLimitPlusOneIsNeverOverrun) {
  WriteCrowdedKeyword(raw_, 50);
  Reopen();
  std::array<std::int32_t, 12> storage;
  storage.fill(kSentinel);
  const int n = ConvertObjectsToReferences(bank_, std::span(storage).first(10), 1998,
                                           std::vector<std::int32_t>{2}, kKeywords);
  EXPECT_EQ(n, 10);  // the limit cut to what out holds, 9, and passed
  EXPECT_EQ(storage[10], kSentinel);
}

}  // namespace
}  // namespace velmorandet
