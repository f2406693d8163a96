#include "bank/text_expansion.h"

#include <string>
#include <vector>

#include "bank/record_access.h"
#include "bank/word_tables.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::Bytes;
using testing::CodeOf;
using testing::RawBank;
using testing::RecordFile;
using testing::SetInt32;
using testing::TextFileWriter;

constexpr std::uint8_t kEscape = 255;
constexpr std::int32_t kJournalRecord = 258;  // named by the pointer bytes 0x01 0x02

// A bank whose journal dictionary holds "Nucleic Acids Res." at record 258, and whose text file
// for the field under test is written by each test.
class ExpansionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextFileWriter journals;
    journals.AddName("Gene");
    journals.PadTo(kJournalRecord);
    EXPECT_EQ(journals.AddName("Nucleic Acids Res."), kJournalRecord);
    raw_.Write("joudic.ban", journals.Finish());
    raw_.Write("joudic2.ban", RecordFile({2, kJournalRecord}));
    AimBankAt(bank_, raw_.dir());
  }

  // Writes the text file of kind and opens file set 2 of it in the bank opened afresh (a bank
  // maps its files when it opens). Abstracts have no dictionary and so no file set 2: their text
  // file goes into the Text slot directly.
  void UseTexts(FieldKind kind, const TextFileWriter& texts) {
    raw_.Write(TextFileName(kind), texts.Finish());
    if (kind != kAbstracts) raw_.Write(DictionaryIndexName(kind), RecordFile({}));
    AimBankAt(bank_, raw_.dir());
    if (kind == kAbstracts) {
      OpenIntoSlot(bank_, BankSlot::kText, TextFileName(kind));
    } else {
      OpenFileSet(bank_, 2, kind);
    }
    ASSERT_TRUE(SlotOpen(bank_, BankSlot::kText));
  }

  std::string Expand(FieldKind kind, const Bytes& code) {
    TextFileWriter texts;
    const std::int32_t p = texts.AddCoded(code);
    UseTexts(kind, texts);
    std::string text = "stale";
    ExpandText(bank_, kind, text, p);
    return text;
  }

  RawBank raw_;
  TestBank bank_;
};

TEST_F(ExpansionTest, CodeBytesDecodeByTheFieldTable) {
  struct Case {
    FieldKind kind;
    Bytes code;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {kTitles, {}, ""},                                          // L = 0
      {kTitles, CodeOf("Plain text"), "Plain text"},
      {kTitles, {'A', 0, 'B'}, "AB"},                             // 0 appends nothing
      {kTitles, {245, ' ', 'v', 'i', 'v', 'o'}, "(In) vivo"},
      {kAbstracts, {127, ' ', 244}, "Abstract DNA"},
      {kAuthors, {'S', 'm', 'i', 't', 'h', 145, 159}, "Smith O.C."},
      {kAuthors, {157, 181, 132}, "A.Q. A."},
      {kIndexNames, {'A', 'B', 127, 195}, "AB700109"},
      {kJournalReferences, {251, 'M', 'o', 'l', '.', 154, 150}, "J. Mol.1:(1995)"},
      {kKeywords, {127, 'x', 141}, "DNA-xGTP"},
      {kTitles, {254, 'x'}, "\xFEx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(c.kind, c.code), c.expected) << "kind " << c.kind;
  }
}

TEST_F(ExpansionTest, CodesWithoutATableEntryStandForThemselves) {
  // 245 lies beyond the abstract table (its last code is 244) but is "(In)" in titles.
  EXPECT_EQ(Expand(kAbstracts, {'a', 245}), "a\xF5");
  EXPECT_EQ(Expand(kTitles, {'a', 245}), "a(In)");
  EXPECT_EQ(Expand(kKeywords, {142, 253}), "\x8E\xFD");
  // The cc field has no table at all.
  EXPECT_EQ(Expand(kCcField, {127, 200, 'z'}), "\x7F\xC8z");
}

TEST_F(ExpansionTest, EscapeNamesAJournalByABigEndianPointer) {
  EXPECT_EQ(Expand(kJournalReferences, {kEscape, 0x01, 0x02, ' ', '2', '6', 151, '9'}),
            "Nucleic Acids Res. 261979");
  EXPECT_EQ(Expand(kJournalReferences, {kEscape, 0x00, 0x02, '.'}), "Gene.");
}

TEST_F(ExpansionTest, EscapeSplitOverARecordBoundaryIsDecoded) {
  // Code bytes 0..5 lie in the first record, so the escape is the last byte of that record and
  // its pointer bytes are the first two of the next one.
  const Bytes code = {'A', 'B', 'C', 'D', 'E', kEscape, 0x01, 0x02, '!'};
  EXPECT_EQ(Expand(kJournalReferences, code), "ABCDENucleic Acids Res.!");
  const Bytes split = {'A', 'B', 'C', 'D', kEscape, 0x01, 0x02, '!'};
  EXPECT_EQ(Expand(kJournalReferences, split), "ABCDNucleic Acids Res.!");
}

TEST_F(ExpansionTest, EscapeToAJournalOutsideTheFileAppendsNothing) {
  EXPECT_EQ(Expand(kJournalReferences, {'a', kEscape, 0x00, 0x01, 'b'}), "ab");  // the header
  EXPECT_EQ(Expand(kJournalReferences, {'a', kEscape, 0xFF, 0xFF, 'b'}), "ab");
  EXPECT_EQ(Expand(kJournalReferences, {'a', kEscape, 0x00, 0x00, 'b'}), "ab");
}

TEST_F(ExpansionTest, EscapeWithoutItsPointerBytesEndsTheText) {
  EXPECT_EQ(Expand(kJournalReferences, {'a', 'b', kEscape, 0x01}), "ab");
  EXPECT_EQ(Expand(kJournalReferences, {'a', 'b', kEscape}), "ab");
}

TEST_F(ExpansionTest, TextOfLCodeBytesOccupiesOnePlusCeilOfLMinusSixOverEightRecords) {
  struct Case {
    std::size_t length;
    std::int32_t records;
  };
  const std::vector<Case> cases = {{0, 1}, {6, 1}, {7, 2}, {14, 2}, {15, 3}, {30, 4}, {31, 5}};
  for (const Case& c : cases) {
    TextFileWriter texts;
    const std::string first(c.length, 'x');
    const std::int32_t p = texts.AddCoded(first);
    const std::int32_t q = texts.AddCoded("next");
    ASSERT_EQ(q - p, c.records) << "L = " << c.length;
    UseTexts(kTitles, texts);
    std::string text;
    ExpandText(bank_, kTitles, text, p);
    EXPECT_EQ(text, first);
    ExpandText(bank_, kTitles, text, q);
    EXPECT_EQ(text, "next");
  }
}

TEST_F(ExpansionTest, PointersOutsideTheTextFileGiveAnEmptyText) {
  TextFileWriter texts;
  const std::int32_t p = texts.AddCoded("only");
  UseTexts(kTitles, texts);
  const std::int32_t end = EndRecord(bank_, BankSlot::kText);
  for (std::int32_t q : {0, 1, -1, end, end + 1, INT32_MAX, INT32_MIN}) {
    std::string text = "stale";
    ExpandText(bank_, kTitles, text, q);
    EXPECT_EQ(text, "") << "pointer " << q;
  }
  std::string text;
  ExpandText(bank_, kTitles, text, p);
  EXPECT_EQ(text, "only");
}

TEST_F(ExpansionTest, LengthRunningPastTheFileStopsAtItsEnd) {
  TextFileWriter texts;
  const std::int32_t p = texts.AddCoded("abcdefghij");
  Bytes bytes = texts.Finish();
  bytes[8] = 0xFF;  // L = 65535
  bytes[9] = 0xFF;
  raw_.Write("ti_rt.ban", bytes);
  raw_.Write("ti_rt2.ban", RecordFile({}));
  AimBankAt(bank_, raw_.dir());
  OpenFileSet(bank_, 2, kTitles);
  std::string text;
  ExpandText(bank_, kTitles, text, p);
  EXPECT_EQ(text, "abcdefghij");
}

TEST_F(ExpansionTest, HeaderClaimingMoreRecordsThanTheFileHoldsGivesEmptyTexts) {
  TextFileWriter texts;
  texts.AddCoded("abc");
  Bytes bytes = texts.Finish();
  SetInt32(bytes, 0, 1000);
  bytes.push_back(5);  // record 3 is only one byte long: not even its length is there
  raw_.Write("ti_rt.ban", bytes);
  raw_.Write("ti_rt2.ban", RecordFile({}));
  OpenFileSet(bank_, 2, kTitles);
  std::string text = "stale";
  ExpandText(bank_, kTitles, text, 3);
  EXPECT_EQ(text, "");
  ExpandText(bank_, kTitles, text, 999);
  EXPECT_EQ(text, "");
}

TEST_F(ExpansionTest, JournalDictionaryTextsArePlainNames) {
  OpenFileSet(bank_, 2, kJournalDictionaryAsDictionary);
  std::string text;
  ExpandText(bank_, kJournalDictionaryAsDictionary, text, kJournalRecord);
  EXPECT_EQ(text, "Nucleic Acids Res.");
  ExpandText(bank_, kJournalDictionaryAsDictionary, text, 2);
  EXPECT_EQ(text, "Gene");
  ExpandText(bank_, kJournalDictionaryAsDictionary, text, 3);  // padding: an empty name
  EXPECT_EQ(text, "");
}

TEST_F(ExpansionTest, ExpandJournalCopiesTheNameAtRecordN) {
  OpenFileSet(bank_, 0, kJournalDictionary);
  std::string name = "stale";
  ExpandJournal(bank_, name, kJournalRecord);
  EXPECT_EQ(name, "Nucleic Acids Res.");
  // The name fills records 258 to 260; a record inside it gives the rest of the name.
  ExpandJournal(bank_, name, kJournalRecord + 2);
  EXPECT_EQ(name, "s.");
  for (std::uint16_t n : {0, 1, kJournalRecord + 3, 65535}) {  // 261 is the EndRecord
    ExpandJournal(bank_, name, n);
    EXPECT_EQ(name, "") << "record " << n;
  }
}

TEST_F(ExpansionTest, JournalNamesAreCutAt499CharactersAndAtTheFileEnd) {
  TextFileWriter journals;
  const std::int32_t long_name = journals.AddName(std::string(600, 'n') + "\xE9");
  const std::int32_t high_bytes = journals.AddName("Z\xE9\xFF");
  Bytes bytes = journals.Finish();
  const std::int32_t unended = journals.next_record();
  bytes.insert(bytes.end(), {'E', 'n', 'd'});  // a name without its 0 at the end of the file
  SetInt32(bytes, 0, unended + 1);
  raw_.Write("joudic.ban", bytes);
  TestBank bank;
  AimBankAt(bank, raw_.dir());
  OpenFileSet(bank, 0, kJournalDictionary);
  std::string name;
  ExpandJournal(bank, name, static_cast<std::uint16_t>(long_name));
  EXPECT_EQ(name, std::string(499, 'n'));
  ExpandJournal(bank, name, static_cast<std::uint16_t>(high_bytes));
  EXPECT_EQ(name, "Z\xE9\xFF");
  ExpandJournal(bank, name, static_cast<std::uint16_t>(unended));
  EXPECT_EQ(name, "End");
}

class AbstractTest : public ExpansionTest {
 protected:
  void SetUp() override {
    ExpansionTest::SetUp();
    TextFileWriter texts;
    const std::int32_t p = texts.AddCoded(Bytes{184, ' ', 168, ' ', 245});
    // references 2 (abstract), 3 (none), 4 (pointer past ab.ban), 5 (pointer to the header)
    raw_.Write("ab0.ban", RecordFile({p, 0, 1000, 1}));
    raw_.Write("ab.ban", texts.Finish());
    AimBankAt(bank_, raw_.dir());
    OpenFileSet(bank_, 0, kAbstracts);
    OpenFileSet(bank_, 1, kAbstracts);
  }
};

TEST_F(AbstractTest, AbstractIsExpandedWithTheAbstractTable) {
  std::string text;
  EXPECT_EQ(ExpandAbstract(bank_, 2, text, kAbstracts), 1);
  EXPECT_EQ(text, "This program \xF5");
}

TEST_F(AbstractTest, MissingAbstractsGiveZeroAndAnEmptyText) {
  for (std::int32_t r : {3, 4, 5, 6, 1, 0, -2}) {
    std::string text = "stale";
    EXPECT_EQ(ExpandAbstract(bank_, r, text, kAbstracts), 0) << "reference " << r;
    EXPECT_EQ(text, "") << "reference " << r;
  }
  std::string text = "stale";
  EXPECT_EQ(ExpandAbstract(bank_, 2, text, kIndexNames), 0);
  EXPECT_EQ(text, "");
}

TEST_F(AbstractTest, ReferenceAbstractOpensAndClosesTheAbstractFiles) {
  CloseSlot(bank_, BankSlot::kValue);
  CloseSlot(bank_, BankSlot::kDictionary);
  EXPECT_EQ(ReferenceAbstract(bank_, 2), "This program \xF5");
  for (std::int32_t r : {3, 4, 5, 6, 0}) EXPECT_EQ(ReferenceAbstract(bank_, r), "") << r;
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kValue));
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kDictionary));
}

TEST_F(ExpansionTest, ReusedStringIsEmptiedAndRefilled) {
  TextFileWriter texts;
  const std::int32_t long_text = texts.AddCoded(std::string(300, 'L'));
  const std::int32_t short_text = texts.AddCoded("s");
  UseTexts(kTitles, texts);
  std::string text;
  ExpandText(bank_, kTitles, text, long_text);
  EXPECT_EQ(text.size(), 300u);
  ExpandText(bank_, kTitles, text, short_text);
  EXPECT_EQ(text, "s");
}

TEST(MakePrintableTest, BytesOutside32To126BecomeBlanks) {
  std::string text = std::string("a\tb\x7F") + '\0' + "c\xE9~ ";
  MakePrintable(text);
  EXPECT_EQ(text, "a b  c ~ ");
}

TEST(WordTableTest, TablesHaveTheirSizesAndEntries) {
  EXPECT_EQ(WordTable(kAbstracts).size(), 118u);
  EXPECT_EQ(WordTable(kIndexNames).size(), 69u);
  EXPECT_EQ(WordTable(kTitles).size(), 119u);
  EXPECT_EQ(WordTable(kJournalReferences).size(), 125u);
  EXPECT_EQ(WordTable(kAuthors).size(), 55u);
  EXPECT_EQ(WordTable(kKeywords).size(), 15u);
  EXPECT_TRUE(WordTable(kCcField).empty());
  struct Case {
    int kind;
    int code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, 127, "Abstract"},  {0, 161, "Nucleic"},    {0, 191, " for the "}, {0, 213, " and,"},
      {0, 225, "The "},      {0, 242, " a "},        {0, 244, "DNA"},       {11, 244, "DNA"},
      {11, 245, "(In)"},     {10, 127, "7001"},      {10, 156, "9901"},     {10, 157, "70"},
      {10, 186, "99"},       {10, 187, "01"},        {10, 195, "09"},       {13, 127, "(1972)"},
      {13, 150, "(1995)"},   {13, 151, "197"},       {13, 153, "199"},      {13, 154, "1:"},
      {13, 162, "9:"},       {13, 163, "1-"},        {13, 172, "01"},       {13, 180, "09"},
      {13, 181, "11"},       {13, 189, "19"},        {13, 190, "21"},       {13, 234, "69"},
      {13, 235, " in the"},  {13, 250, "(In)"},      {13, 251, "J. "},      {20, 127, ", and "},
      {20, 131, ", "},       {20, 132, " A."},       {20, 138, " G."},      {20, 139, " I."},
      {20, 145, " O."},      {20, 155, " Z."},       {20, 156, " Q."},      {20, 157, "A."},
      {20, 159, "C."},       {20, 181, "Q."},        {21, 127, "DNA-"},     {21, 141, "GTP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordTable(FieldKindOf(c.kind)).at(c.code - 127), c.text) << "kind " << c.kind << " code " << c.code;
  }
}

}  // namespace
}  // namespace velmorandet
