// The bank check: sound banks (written by the builder and byte by byte) give no problem; a table
// of deliberately damaged banks, one row per kind of damage, each gives the line that names the
// damaged file and record.
#include "bank/bank_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bank/bank_map.h"
#include "bank/field_kind.h"
#include "bank/record_access.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/fixture_bank.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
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
  TestBank bank;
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

// Record n of a file of 4-byte records.
std::int32_t RecordOf(const Bytes& bytes, std::size_t n) { return Int32At(bytes, 4 * (n - 1)); }
void SetRecord(Bytes& bytes, std::size_t n, std::int32_t value) { SetInt32(bytes, 4 * (n - 1), value); }

void SwapRecords(Bytes& bytes, std::size_t a, std::size_t b) {
  const std::int32_t first = RecordOf(bytes, a);
  SetRecord(bytes, a, RecordOf(bytes, b));
  SetRecord(bytes, b, first);
}

// The last record dropped, and the header telling so.
void DropTheLastRecord(Bytes& bytes) {
  bytes.resize(bytes.size() - 4);
  SetRecord(bytes, 1, RecordOf(bytes, 1) - 1);
}

struct Damage {
  const char* name;
  const char* damaged;          // the file changed
  void (*apply)(Bytes& bytes);  // changes its bytes; null: the file is removed
  const char* file;             // the file the problem line names
  const char* expected;         // a part of that line
};

// The bank: titles "Alpha helices" (object 2, records 2 and 3 of ti_rt.ban; references 2 and 4),
// "Beta sheets" (3), "Gamma turns" (4, reference 5); the last author run is reference 5's.
const Damage kDamages[] = {
    {"TruncatedTextFile", "ti_rt.ban", [](Bytes& b) { b.resize(b.size() - 8); }, "ti_rt.ban",
     "is past the end of the file"},
    {"PointerPastAFile", "ti_rt0.ban", [](Bytes& b) { SetRecord(b, 3, 100000); }, "ti_rt0.ban",
     "record 3: TextPointer 100000 is outside ti_rt.ban"},
    {"RunWithoutItsClosingZero", "au_ra1.ban",
     [](Bytes& b) { SetInt32(b, b.size() - 4, Int32At(b, b.size() - 8)); }, "au_ra1.ban",
     "the run of reference 5 has no closing 0 before the EndRecord"},
    {"DictionaryOutOfOrder", "ti_rt2.ban", [](Bytes& b) { SwapRecords(b, 2, 3); }, "ti_rt2.ban",
     "record 3: object 3 \"Alpha helices\" sorts before object 2 \"Beta sheets\""},
    {"DictionaryWithADuplicate", "kw2.ban", [](Bytes& b) { SetRecord(b, 3, RecordOf(b, 2)); },
     "kw2.ban", "repeats object 2"},
    {"ReverseListNamingAWrongReference", "1ti_rt.rev", [](Bytes& b) { SetRecord(b, 2, 3); },
     "1ti_rt.rev",
     "record 2: the run of object 2 \"Alpha helices\" names reference 3, which does not hold it"},
    {"EndRecordLargerThanTheFile", "kw2.ban", [](Bytes& b) { SetRecord(b, 1, RecordOf(b, 1) + 5); },
     "kw2.ban", "is past the end of the file"},
    {"MapOfTheWrongSize", "bank1.map", [](Bytes& b) { b.resize(b.size() + kMapPageBytes, 0); },
     "bank1.map", "needs 1 pages of 1800 bytes"},
    {"MapCellNotItsIndexName", "bank1.map", [](Bytes& b) { b.at(2 * 2) = 'Q'; }, "bank1.map",
     "page 0 cell 2: reference 3: 'Q' where its index name gives 'K'"},
    // The first code byte of the first title; the title table ends at code 245.
    {"WordCodePastTheTable", "ti_rt.ban", [](Bytes& b) { b.at(8 + 2) = 250; }, "ti_rt.ban",
     "record 2: text of object 2: code byte 250 has no entry in the word table of the titles"},
    // The first journal reference starts with the escape (byte 2 of record 2); record 3 of
    // joudic.ban lies inside the first journal name.
    {"JournalEscapeAtNoName", "so_rl.ban", [](Bytes& b) {
       b.at(8 + 3) = 0;
       b.at(8 + 4) = 3;
     },
     "so_rl.ban", "names record 3 of joudic.ban, which starts no journal name"},
    {"ReverseIndexShorterThanTheDictionary", "0au_ra.rev", DropTheLastRecord, "0au_ra.rev",
     "differs from the EndRecord"},
    {"OneReverseFileMissing", "1kw.rev", nullptr, "1kw.rev", "missing, while 0kw.rev is there"},
    {"ValueAtNoObject", "ti_rt0.ban", [](Bytes& b) { SetRecord(b, 2, 3); }, "ti_rt0.ban",
     "record 2: TextPointer 3 starts no object of ti_rt2.ban"},
    {"JournalDictionaryOutOfOrder", "joudic2.ban", [](Bytes& b) { SwapRecords(b, 2, 3); },
     "joudic2.ban", "sorts before object 2"},
    {"ObjectHeldByNoReference", "ti_rt0.ban", [](Bytes& b) { SetRecord(b, 5, RecordOf(b, 3)); },
     "ti_rt2.ban", "record 4: object 4 \"Gamma turns\" is held by no reference"},
    {"TableShorterThanTheBank", "ab0.ban", DropTheLastRecord, "ab0.ban",
     "differs from the bank's ReferenceBound 6"},
    // The motif index's header names the abstracts it was made for (byte 20: ab0.ban's EndRecord).
    {"MotifIndexOfOtherAbstracts", "abmotif.ban", [](Bytes& b) { b.at(20) = 7; }, "abmotif.ban",
     "not a motif index of these abstracts"},
    // The first gram of the first segment (after the header and the segment's gram count).
    {"MotifIndexWithAGramTheAbstractsLack", "abmotif.ban", [](Bytes& b) { b.at(64 + 4) ^= 1; },
     "abmotif.ban", "byte 68: differs from the index the abstracts make"},
    {"MotifIndexCut", "abmotif.ban", [](Bytes& b) { b.resize(b.size() - 3); }, "abmotif.ban",
     "not a motif index of these abstracts"},
};

class DamagedBankCheckTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBankCheckTest, NamesTheDamagedFileAndRecord) {
  const Damage& damage = GetParam();
  FixtureBank fixture(CheckedReferences());
  ASSERT_EQ(Lines(ProblemsOf(fixture.dir())), "");
  const std::string path = fixture.dir() + damage.damaged;
  if (damage.apply == nullptr) {
    std::filesystem::remove(path);
  } else {
    Bytes bytes = ReadBytes(path);
    damage.apply(bytes);
    WriteBytes(path, bytes);
  }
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

TEST(BankCheckTest, AFileThatIsNoRegularFileIsReportedWithoutWaitingForIt) {
  FixtureBank fixture(CheckedReferences());
  const std::string path = fixture.dir() + "ti_rt2.ban";
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const std::vector<std::string> lines = ProblemsOf(fixture.dir());
  EXPECT_THAT(Lines(lines), HasSubstr("ti_rt2.ban: cannot be read (only a readable regular file "
                                      "is a bank file)\n"));
}

TEST(BankCheckTest, ManyProblemsOfOneFileAreCountedAndListedUpToTheLimit) {
  std::vector<SourceReference> refs;
  for (int i = 0; i < 150; ++i) {
    const std::string number = std::to_string(1000 + i);
    refs.push_back(MakeReference(Joined({"R", number}), {}, Joined({"T", number})));
  }
  FixtureBank fixture(refs);
  Bytes bytes = ReadBytes(fixture.dir() + "ti_rt0.ban");
  for (std::size_t r = 2; r < 152; ++r) SetRecord(bytes, r, -7);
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
