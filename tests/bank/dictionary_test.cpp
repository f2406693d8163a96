#include "bank/dictionary.h"

#include <string>
#include <vector>

#include "bank/record_access.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::RawBank;
using testing::RawBankOptions;
using testing::RawReference;
using testing::RecordFile;
using testing::TextFileWriter;

TEST(CompareDictionaryTest, FoldsLettersThenOrdersByExactBytes) {
  struct Case {
    std::string a;
    std::string b;
    int expected;
  };
  const std::vector<Case> cases = {
      {"ABC", "abc", -1},    // equal when folded: upper case first
      {"abc", "ABC", 1},
      {"AB", "ABC", -1},     // a text that ends earlier sorts first
      {"abc", "ab", 1},
      {"", "A", -1},
      {"", "", 0},
      {"abc", "abc", 0},
      {"abd", "ABC", 1},     // the folded difference decides before the exact bytes
      {"aBc", "Abd", -1},
      {"[", "a", 1},         // 'a' folds to 'A' (65), below '[' (91)
      {"_x", "Zx", 1},
      {"\x80", "Z", 1},      // bytes above 127: unsigned, not folded
      {"\x80", "z", 1},
      {"\xE9", "\xC9", 1},
      {"A\xFF", "A\x01", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareDictionary(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

// A dictionary of kind 11 holding the texts (already in dictionary order) as plain code bytes.
class DictionaryTest : public ::testing::Test {
 protected:
  void UseDictionary(const std::vector<std::string>& texts) {
    raw_.WriteJournals({"J. Mol. Biol."});
    TextFileWriter text_file;
    pointers_.clear();
    for (const std::string& text : texts) pointers_.push_back(text_file.AddCoded(text));
    raw_.Write("ti_rt2.ban", RecordFile(pointers_));
    raw_.Write("ti_rt.ban", text_file.Finish());
    AimBankAt(bank_, raw_.dir());
    OpenFileSet(bank_, 2, kTitles);
  }
  RawBank raw_;
  TestBank bank_;
  std::vector<std::int32_t> pointers_;
};

TEST_F(DictionaryTest, ReadObjectTextGivesTheTextAndItsPointer) {
  UseDictionary({"Alpha", "Beta"});
  std::string text;
  std::int32_t scratch = 0;
  ReadObjectText(bank_, kTitles, text, 3, scratch);
  EXPECT_EQ(text, "Beta");
  EXPECT_EQ(scratch, pointers_[1]);
  text = "stale";
  ReadObjectText(bank_, kTitles, text, 4, scratch);  // the EndRecord
  EXPECT_EQ(text, "");
  EXPECT_EQ(scratch, 4);
  ReadObjectText(bank_, kTitles, text, 1, scratch);  // the header is no object
  EXPECT_EQ(text, "");
}

TEST_F(DictionaryTest, EmptyDictionaryFindsNothingAtPositionTwo) {
  UseDictionary({});
  const DictionarySearch search = FindInDictionary(bank_, kTitles, "ANY");
  EXPECT_EQ(search.not_found, 1);
  EXPECT_EQ(search.position, 2);
}

TEST_F(DictionaryTest, OneObjectDictionary) {
  UseDictionary({"M"});
  struct Case {
    std::string key;
    int not_found;
    std::int32_t position;
  };
  for (const Case& c : std::vector<Case>{{"A", 1, 2}, {"Z", 1, 3}, {"M", 0, 2}, {"", 1, 2}}) {
    const DictionarySearch search = FindInDictionary(bank_, kTitles, c.key);
    EXPECT_EQ(search.not_found, c.not_found) << c.key;
    EXPECT_EQ(search.position, c.position) << c.key;
  }
  EXPECT_EQ(FindInDictionary(bank_, kTitles, "M").scratch, pointers_[0]);
}

TEST_F(DictionaryTest, KeyInUpperCaseDoesNotFindTheLowerCaseObject) {
  UseDictionary({"abc"});
  DictionarySearch search = FindInDictionary(bank_, kTitles, "ABC");
  EXPECT_EQ(search.not_found, 1);
  EXPECT_EQ(search.position, 2);
  UseDictionary({"ABC", "abc"});
  search = FindInDictionary(bank_, kTitles, "abc");
  EXPECT_EQ(search.not_found, 0);
  EXPECT_EQ(search.position, 3);
  search = FindInDictionary(bank_, kTitles, "AB");
  EXPECT_EQ(search.not_found, 1);
  EXPECT_EQ(search.position, 2);
}

TEST_F(DictionaryTest, EveryObjectAndEveryGapOfLargerDictionaries) {
  // Objects "K00", "K02", "K04", ...: every object is found; the key just after object e sorts
  // before object e + 1, so its insertion position is e + 1.
  for (int size = 1; size <= 20; ++size) {
    std::vector<std::string> texts;
    for (int i = 0; i < size; ++i) {
      texts.push_back(std::string("K").append(std::to_string(10 + 2 * i)));
    }
    UseDictionary(texts);
    for (int i = 0; i < size; ++i) {
      const std::int32_t e = i + 2;
      DictionarySearch search = FindInDictionary(bank_, kTitles, texts[i]);
      EXPECT_EQ(search.not_found, 0) << "size " << size << " key " << texts[i];
      EXPECT_EQ(search.position, e) << "size " << size << " key " << texts[i];
      EXPECT_EQ(search.scratch, pointers_[i]);
      const std::string after = texts[i] + "x";
      search = FindInDictionary(bank_, kTitles, after);
      EXPECT_EQ(search.not_found, 1) << "size " << size << " key " << after;
      EXPECT_EQ(search.position, e + 1) << "size " << size << " key " << after;
    }
    const DictionarySearch first = FindInDictionary(bank_, kTitles, "A");
    EXPECT_EQ(first.position, 2);
    EXPECT_EQ(first.not_found, 1);
  }
}

TEST_F(DictionaryTest, TextsAboveByte127SortAfterLetters) {
  // Code 254 stands for the byte 254 itself (codes 127..253 are word-table codes of titles).
  UseDictionary({"Zebra", "\xFEtude"});
  EXPECT_EQ(FindInDictionary(bank_, kTitles, "\xFETUDE").position, 3);
  EXPECT_EQ(FindInDictionary(bank_, kTitles, "ZZ").position, 3);
  EXPECT_EQ(FindInDictionary(bank_, kTitles, "\xFF").position, 4);
}

TEST_F(DictionaryTest, UnsortedDamagedDictionaryStillEnds) {
  UseDictionary({"M", "Z", "A", "Q", "B", "Y", "C", "N"});
  const DictionarySearch search = FindInDictionary(bank_, kTitles, "P");
  EXPECT_GE(search.position, 2);
  EXPECT_LE(search.position, 10);
}

TEST_F(DictionaryTest, JournalDictionaryIsSearchedAsKind101) {
  raw_.WriteJournals({"Cell", "Gene", "Nature"});
  AimBankAt(bank_, raw_.dir());
  OpenFileSet(bank_, 2, kJournalDictionaryAsDictionary);
  const DictionarySearch search = FindInDictionary(bank_, kJournalDictionaryAsDictionary, "Gene");
  EXPECT_EQ(search.not_found, 0);
  EXPECT_EQ(search.position, 3);
}

// Index names ALPHA (reference 3), BETA (references 2 and 5) and GAMMA (reference 4).
std::vector<RawReference> IndexedReferences() {
  std::vector<RawReference> refs(4);
  refs[0].index = "BETA";
  refs[1].index = "ALPHA";
  refs[2].index = "GAMMA";
  refs[3].index = "BETA";
  return refs;
}

void ExpectAllSlotsClosedButTheJournal(const TestBank& bank) {
  for (BankSlot slot : {BankSlot::kValue, BankSlot::kDictionary, BankSlot::kText,
                        BankSlot::kReverseIndex, BankSlot::kReverseList}) {
    EXPECT_FALSE(SlotOpen(bank, slot)) << "slot " << static_cast<int>(slot);
  }
}

TEST(FindReferenceByIndexTest, ThroughTheReverseFiles) {
  RawBank raw;
  WriteRawBank(raw, IndexedReferences());
  // Make the reverse list disagree with ind0.ban, so that the test sees which one was read.
  raw.Write("1ind.rev", RecordFile({3, 0, 5, 2, 0, 4, 0}));
  TestBank bank;
  AimBankAt(bank, raw.dir());
  EXPECT_EQ(FindReferenceByIndex(bank, "ALPHA"), 3);
  EXPECT_EQ(FindReferenceByIndex(bank, "BETA"), 5);
  EXPECT_EQ(FindReferenceByIndex(bank, "GAMMA"), 4);
  ExpectAllSlotsClosedButTheJournal(bank);
  EXPECT_EQ(FindReferenceByIndex(bank, "DELTA"), 0);
  EXPECT_EQ(FindReferenceByIndex(bank, "alpha"), 0);
  ExpectAllSlotsClosedButTheJournal(bank);
}

TEST(FindReferenceByIndexTest, WithoutReverseFilesScansTheIndexTable) {
  RawBank raw;
  RawBankOptions options;
  options.reverse_files = false;
  WriteRawBank(raw, IndexedReferences(), options);
  TestBank bank;
  AimBankAt(bank, raw.dir());
  EXPECT_EQ(FindReferenceByIndex(bank, "ALPHA"), 3);
  EXPECT_EQ(FindReferenceByIndex(bank, "BETA"), 2);  // the first reference holding it
  EXPECT_EQ(FindReferenceByIndex(bank, "GAMMA"), 4);
  EXPECT_EQ(FindReferenceByIndex(bank, "ZETA"), 0);
  ExpectAllSlotsClosedButTheJournal(bank);
}

TEST(FindReferenceByIndexTest, OnlyOneReverseFileCountsAsNone) {
  RawBank raw;
  WriteRawBank(raw, IndexedReferences());
  raw.Remove("1ind.rev");
  TestBank bank;
  AimBankAt(bank, raw.dir());
  EXPECT_EQ(FindReferenceByIndex(bank, "GAMMA"), 4);
  ExpectAllSlotsClosedButTheJournal(bank);
}

TEST(FindReferenceByIndexTest, PositionBeyondTheReverseIndexGivesZero) {
  RawBank raw;
  WriteRawBank(raw, IndexedReferences());
  raw.Write("0ind.rev", RecordFile({2, 4}));  // covers ALPHA and BETA only
  TestBank bank;
  AimBankAt(bank, raw.dir());
  EXPECT_EQ(FindReferenceByIndex(bank, "BETA"), 2);
  EXPECT_EQ(FindReferenceByIndex(bank, "GAMMA"), 0);
  ExpectAllSlotsClosedButTheJournal(bank);
}

TEST(FindReferenceByIndexTest, IndexNameWithoutAReferenceGivesZero) {
  RawBank raw;
  RawBankOptions options;
  options.reverse_files = false;
  WriteRawBank(raw, IndexedReferences(), options);
  raw.Write("ind0.ban", RecordFile({0, 0, 0, 0}));
  TestBank bank;
  AimBankAt(bank, raw.dir());
  EXPECT_EQ(FindReferenceByIndex(bank, "ALPHA"), 0);
}

}  // namespace
}  // namespace velmorandet
