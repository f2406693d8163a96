// The bank check: sound banks (written by the builder and byte by byte) give no problem; a table
// of deliberately damaged banks, one row per kind of damage, each gives the line that names the
// damaged file and record.
#include "bank/bank_check.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "bank/record_access.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/fixture_bank.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::AimBankAt;
using testing::Bytes;
using testing::FixtureBank;
using testing::MakeReference;
using testing::RawBank;
using testing::RawReference;
using testing::SetInt32;
using ::testing::HasSubstr;

// Every problem line of the bank in dir; the count CheckBank returned goes to *count.
std::vector<std::string> ProblemsOf(const std::string& dir, long* count = nullptr) {
  Bank bank;
  AimBankAt(bank, dir);
  std::vector<std::string> lines;
  const long found =
      CheckBank(bank, [&](const BankProblem& problem) { lines.push_back(FormatProblem(problem)); });
  if (count != nullptr) *count = found;
  return lines;
}

// The lines, each ended by a line feed.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\n");
  return text;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text.append(part);
  return text;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::int32_t Int32At(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes.at(offset + i);
  return static_cast<std::int32_t>(value);
}

// The bank every damage starts from. References 2..5; reference 2 and 4 share a title and an
// author; the reverse files are there.
std::vector<SourceReference> CheckedReferences() {
  return {
      MakeReference("SMITH90", {"Smith J.", "Roe R."}, "Alpha helices",
                    "J. Mol. Biol. 215:403-410(1990)", {"helix", "DNA"}, "The first abstract."),
      MakeReference("KAY91", {"Kay B."}, "Beta sheets", "Nucleic Acids Res. 19:1-9(1991)",
                    {"sheet"}, ""),
      MakeReference("DOE92", {"Smith J."}, "Alpha helices", "J. Mol. Biol. 7:1(1992)", {},
                    "A second abstract, long enough to run over a few records of its file."),
      MakeReference("LEE93", {"Lee K.", "Kay B."}, "Gamma turns", "", {"DNA"}, ""),
  };
}

struct Damage {
  const char* name;
  // Changes the bank in dir.
  void (*apply)(const std::string& dir);
  const char* file;      // the file the problem line names
  const char* expected;  // a part of that line
};

void TruncateTitleTexts(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "ti_rt.ban");
  bytes.resize(bytes.size() - 8);
  WriteBytes(dir + "ti_rt.ban", bytes);
}

void PointTitleTablePastItsTextFile(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "ti_rt0.ban");
  SetInt32(bytes, 4 * 2, 100000);  // record 3: reference 3
  WriteBytes(dir + "ti_rt0.ban", bytes);
}

void RemoveTheLastClosingZero(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "au_ra1.ban");
  const std::size_t last = bytes.size() - 4;  // the 0 that ends reference 5's run
  SetInt32(bytes, last, Int32At(bytes, last - 4));
  WriteBytes(dir + "au_ra1.ban", bytes);
}

void SwapTheFirstTwoTitles(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "ti_rt2.ban");
  const std::int32_t first = Int32At(bytes, 4);
  SetInt32(bytes, 4, Int32At(bytes, 8));
  SetInt32(bytes, 8, first);
  WriteBytes(dir + "ti_rt2.ban", bytes);
}

void RepeatTheFirstKeyword(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "kw2.ban");
  SetInt32(bytes, 8, Int32At(bytes, 4));
  WriteBytes(dir + "kw2.ban", bytes);
}

void NameAWrongReferenceInAReverseRun(const std::string& dir) {
  // Object 2 of the titles is "Alpha helices" (references 2 and 4); its run starts at record 2.
  Bytes bytes = ReadBytes(dir + "1ti_rt.rev");
  SetInt32(bytes, 4, 3);
  WriteBytes(dir + "1ti_rt.rev", bytes);
}

void EnlargeTheKeywordIndexHeader(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "kw2.ban");
  SetInt32(bytes, 0, Int32At(bytes, 0) + 5);
  WriteBytes(dir + "kw2.ban", bytes);
}

void AddAPageToTheMap(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "bank1.map");
  bytes.resize(bytes.size() + kMapPageBytes, 0);
  WriteBytes(dir + "bank1.map", bytes);
}

void ChangeAMapCell(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "bank1.map");
  bytes.at(2 * 2) = 'Q';  // cell 2: reference 3, "KAY91"
  WriteBytes(dir + "bank1.map", bytes);
}

void PutAWordCodePastTheTable(const std::string& dir) {
  // The first title text starts at record 2: its length, then its code bytes.
  Bytes bytes = ReadBytes(dir + "ti_rt.ban");
  bytes.at(8 + 2) = 250;  // the title table ends at 245
  WriteBytes(dir + "ti_rt.ban", bytes);
}

void AimAJournalEscapeAtNoName(const std::string& dir) {
  // Object 2 of the journal references starts with the escape: its pointer is bytes 3 and 4.
  Bytes bytes = ReadBytes(dir + "so_rl.ban");
  ASSERT_EQ(bytes.at(8 + 2), 255);
  bytes.at(8 + 3) = 0;
  bytes.at(8 + 4) = 3;  // record 3 of joudic.ban lies inside the first name
  WriteBytes(dir + "so_rl.ban", bytes);
}

void ShortenTheReverseIndex(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "0au_ra.rev");
  bytes.resize(bytes.size() - 4);
  SetInt32(bytes, 0, Int32At(bytes, 0) - 1);
  WriteBytes(dir + "0au_ra.rev", bytes);
}

void RemoveOneReverseFile(const std::string& dir) { std::filesystem::remove(dir + "1kw.rev"); }

void PointATitleInsideAText(const std::string& dir) {
  // "Alpha helices" (object 2) takes records 2 and 3 of ti_rt.ban.
  Bytes bytes = ReadBytes(dir + "ti_rt0.ban");
  SetInt32(bytes, 4, 3);
  WriteBytes(dir + "ti_rt0.ban", bytes);
}

void PointATitleAtTheNextObject(const std::string& dir) {
  // Reference 5 holds "Gamma turns" (object 4); make it hold "Beta sheets" (object 3) instead.
  Bytes bytes = ReadBytes(dir + "ti_rt0.ban");
  SetInt32(bytes, 4 * 4, Int32At(bytes, 4 * 2));
  WriteBytes(dir + "ti_rt0.ban", bytes);
}

void SwapTheJournalNames(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "joudic2.ban");
  const std::int32_t first = Int32At(bytes, 4);
  SetInt32(bytes, 4, Int32At(bytes, 8));
  SetInt32(bytes, 8, first);
  WriteBytes(dir + "joudic2.ban", bytes);
}

void ShortenTheAbstractTable(const std::string& dir) {
  Bytes bytes = ReadBytes(dir + "ab0.ban");
  bytes.resize(bytes.size() - 4);
  SetInt32(bytes, 0, Int32At(bytes, 0) - 1);
  WriteBytes(dir + "ab0.ban", bytes);
}

const Damage kDamages[] = {
    {"TruncatedTextFile", TruncateTitleTexts, "ti_rt.ban", "is past the end of the file"},
    {"PointerPastAFile", PointTitleTablePastItsTextFile, "ti_rt0.ban",
     "record 3: TextPointer 100000 is outside ti_rt.ban"},
    {"RunWithoutItsClosingZero", RemoveTheLastClosingZero, "au_ra1.ban",
     "the run of reference 5 has no closing 0 before the EndRecord"},
    {"DictionaryOutOfOrder", SwapTheFirstTwoTitles, "ti_rt2.ban",
     "record 3: object 3 \"Alpha helices\" sorts before object 2 \"Beta sheets\""},
    {"DictionaryWithADuplicate", RepeatTheFirstKeyword, "kw2.ban", "repeats object 2"},
    {"ReverseListNamingAWrongReference", NameAWrongReferenceInAReverseRun, "1ti_rt.rev",
     "record 2: the run of object 2 \"Alpha helices\" names reference 3, which does not hold it"},
    {"EndRecordLargerThanTheFile", EnlargeTheKeywordIndexHeader, "kw2.ban",
     "is past the end of the file"},
    {"MapOfTheWrongSize", AddAPageToTheMap, "bank1.map", "needs 1 pages of 1800 bytes"},
    {"MapCellNotItsIndexName", ChangeAMapCell, "bank1.map",
     "page 0 cell 2: reference 3: 'Q' where its index name gives 'K'"},
    {"WordCodePastTheTable", PutAWordCodePastTheTable, "ti_rt.ban",
     "record 2: text of object 2: code byte 250 has no entry in the word table of the titles"},
    {"JournalEscapeAtNoName", AimAJournalEscapeAtNoName, "so_rl.ban",
     "names record 3 of joudic.ban, which starts no journal name"},
    {"ReverseIndexShorterThanTheDictionary", ShortenTheReverseIndex, "0au_ra.rev",
     "differs from the EndRecord"},
    {"OneReverseFileMissing", RemoveOneReverseFile, "1kw.rev", "missing, while 0kw.rev is there"},
    {"ValueAtNoObject", PointATitleInsideAText, "ti_rt0.ban",
     "record 2: TextPointer 3 starts no object of ti_rt2.ban"},
    {"JournalDictionaryOutOfOrder", SwapTheJournalNames, "joudic2.ban", "sorts before object 2"},
    {"ObjectHeldByNoReference", PointATitleAtTheNextObject, "ti_rt2.ban",
     "record 4: object 4 \"Gamma turns\" is held by no reference"},
    {"TableShorterThanTheBank", ShortenTheAbstractTable, "ab0.ban",
     "differs from the bank's ReferenceBound 6"},
};

class DamagedBankCheckTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBankCheckTest, NamesTheDamagedFileAndRecord) {
  const Damage& damage = GetParam();
  FixtureBank fixture(CheckedReferences());
  ASSERT_EQ(Lines(ProblemsOf(fixture.dir())), "");
  damage.apply(fixture.dir());
  long count = 0;
  const std::vector<std::string> lines = ProblemsOf(fixture.dir(), &count);
  EXPECT_GE(count, 1);
  EXPECT_EQ(count, static_cast<long>(lines.size()));
  bool named = false;
  for (const std::string& line : lines) {
    named = named || (line.rfind(std::string(damage.file) + ": ", 0) == 0 &&
                      line.find(damage.expected) != std::string::npos);
  }
  EXPECT_TRUE(named) << "no line of " << damage.file << " with \"" << damage.expected
                     << "\" in:\n"
                     << Lines(lines);
}

INSTANTIATE_TEST_SUITE_P(OneRowPerDamage, DamagedBankCheckTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& row) {
                           return std::string(row.param.name);
                         });

TEST(BankCheckTest, ABankWrittenByteByByteIsSound) {
  RawBank raw;
  std::vector<RawReference> refs(3);
  refs[0] = {"SMITH90", "Alpha", "cc one", std::string{'\xFF', '\0', '\x02'} + " 1:2(1990)",
             {"Smith J.", "Doe\x8F\x9F"}, {"zeta\x7F"}, "An \xB8 abstract"};
  refs[1] = {"KAY91", "Beta (In)\xF5", "", "", {"Kay B."}, {}, ""};
  refs[2] = {"DOE92", "alpha", "", "J. Mol. Biol.", {"Smith J."}, {"helix", "DNA"}, "x"};
  testing::RawBankOptions options;
  options.journals = {"J. Mol. Biol.", "Nucleic Acids Res."};
  WriteRawBank(raw, refs, options);
  EXPECT_EQ(Lines(ProblemsOf(raw.dir())), "");
}

TEST(BankCheckTest, ABankWithoutReverseFilesOrMapIsSound) {
  BuildOptions options;
  options.reverse_files = false;
  options.bank_map = false;
  FixtureBank fixture(CheckedReferences(), options);
  EXPECT_EQ(Lines(ProblemsOf(fixture.dir())), "");
}

TEST(BankCheckTest, NoBankGivesMinusOne) {
  RawBank raw;  // an empty directory: no JOUDIC.BAN
  long count = 0;
  EXPECT_TRUE(ProblemsOf(raw.dir(), &count).empty());
  EXPECT_EQ(count, -1);
}

TEST(BankCheckTest, ManyProblemsOfOneFileAreCountedAndListedUpToTheLimit) {
  std::vector<SourceReference> refs;
  for (int i = 0; i < 150; ++i) {
    const std::string number = std::to_string(1000 + i);
    refs.push_back(MakeReference(Joined({"R", number}), {}, Joined({"T", number})));
  }
  FixtureBank fixture(refs);
  Bytes bytes = ReadBytes(fixture.dir() + "ti_rt0.ban");
  for (std::size_t r = 2; r < 152; ++r) SetInt32(bytes, 4 * (r - 1), -7);
  WriteBytes(fixture.dir() + "ti_rt0.ban", bytes);
  long count = 0;
  const std::vector<std::string> lines = ProblemsOf(fixture.dir(), &count);
  std::vector<std::string> of_table;
  for (const std::string& line : lines) {
    if (line.rfind("ti_rt0.ban: ", 0) == 0) of_table.push_back(line);
  }
  ASSERT_EQ(of_table.size(), static_cast<std::size_t>(kProblemsListedPerFile + 1));
  EXPECT_EQ(of_table.front(), "ti_rt0.ban: record 2: TextPointer -7 is outside ti_rt.ban (EndRecord 152)");
  EXPECT_EQ(of_table.back(), "ti_rt0.ban: 50 further problems not listed");
  EXPECT_GE(count, 150);  // and the reverse runs name references that hold nothing now
  EXPECT_THAT(Lines(lines), HasSubstr("1ti_rt.rev: record 2: the run of object 2 \"T1000\" names "
                                       "reference 2, which does not hold it in ti_rt0.ban"));
}

}  // namespace
}  // namespace velmorandet
