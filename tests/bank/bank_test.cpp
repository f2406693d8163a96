#include "bank/bank.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "bank/record_access.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"
#include "support/scoped_environment.h"

namespace velmorandet {
namespace {

using testing::AimBankAt;
using testing::RawBank;
using testing::RecordFile;
using testing::ScopedEnvironment;

std::string SlotName(const Bank& bank, BankSlot slot) {
  const MappedFile* file = SlotFile(bank, slot);
  if (file == nullptr) return "";
  const std::string& path = file->path();
  return path.substr(path.rfind('/') + 1);
}

TEST(BankSearchTest, SettingNamesTheOnlyCandidate) {
  ScopedEnvironment setting("VELMORANDET_BANK", "/srv/banks/mine");
  const BankSearch search = MakeDefaultBankSearch();
  EXPECT_EQ(search.candidates, std::vector<std::string>{"/srv/banks/mine/"});
  EXPECT_NE(search.setting_note.find("/srv/banks/mine"), std::string::npos);
}

TEST(BankSearchTest, WithoutTheSettingSearchesHereHomeAndBesideTheProgram) {
  ScopedEnvironment setting("VELMORANDET_BANK", nullptr);
  ScopedEnvironment home("HOME", "/home/reader");
  const BankSearch search = MakeDefaultBankSearch();
  ASSERT_EQ(search.candidates.size(), 3u);
  EXPECT_EQ(search.candidates[0], "./VIZAZERI/");
  EXPECT_EQ(search.candidates[1], "/home/reader/VIZAZERI/");
  const std::string demo = search.candidates[2];
  const std::string tail = "/share/velmorandet/VIZAZERI/";
  ASSERT_GE(demo.size(), tail.size());
  EXPECT_EQ(demo.substr(demo.size() - tail.size()), tail);
  EXPECT_EQ(demo.find("/.."), std::string::npos) << demo;
  EXPECT_EQ(search.setting_note, "VELMORANDET_BANK is not set");
}

TEST(LocateBankTest, MissingBankGivesZeroAndADescriptionOfThePlaces) {
  RawBank empty;  // no JOUDIC.BAN
  Bank bank;
  bank.search.candidates = {empty.dir(), empty.root() + "elsewhere/"};
  bank.search.setting_note = "VELMORANDET_BANK is not set";
  EXPECT_EQ(LocateBank(bank), 0);
  EXPECT_FALSE(bank.located);
  EXPECT_EQ(ProbeBankConfiguration(bank), 0);
  EXPECT_EQ(FileExists(bank, "joudic.ban"), 0);
  const std::string description = DescribeBankSearch(bank);
  EXPECT_NE(description.find("JOUDIC.BAN"), std::string::npos);
  EXPECT_NE(description.find(empty.dir()), std::string::npos);
  EXPECT_NE(description.find(empty.root() + "elsewhere/"), std::string::npos);
  EXPECT_NE(description.find("VELMORANDET_BANK is not set"), std::string::npos);
  EXPECT_EQ(description.find('\n'), std::string::npos);
}

TEST(LocateBankTest, FirstCandidateHoldingTheProbeFileInAnyCaseWins) {
  RawBank first;   // holds other files but no journal dictionary
  RawBank second;  // the bank, its names in upper case
  RawBank third;
  first.Write("ind0.ban", RecordFile({}));
  second.Write("JOUDIC.BAN", RecordFile({}));
  second.Write("Ind0.Ban", RecordFile({5}));
  third.WriteJournals({"J. Mol. Biol."});
  Bank bank;
  bank.search.candidates = {first.dir(), second.dir(), third.dir()};
  ASSERT_EQ(LocateBank(bank), 1);
  EXPECT_EQ(bank.path, second.dir());
  EXPECT_EQ(FileExists(bank, "ind0.ban"), 1);
  EXPECT_EQ(FileExists(bank, "IND0.BAN"), 1);
  EXPECT_EQ(FileExists(bank, "joudic.ban"), 1);
  EXPECT_EQ(FileExists(bank, "ti_rt0.ban"), 0);
  OpenIntoSlot(bank, BankSlot::kValue, "ind0.ban");
  EXPECT_EQ(ReadInt32(bank, BankSlot::kValue, 2), 5);
}

TEST(LocateBankTest, CandidateWithoutTrailingSlashIsUsable) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  Bank bank;
  std::string dir = raw.dir();
  dir.pop_back();
  bank.search.candidates = {dir};
  ASSERT_EQ(LocateBank(bank), 1);
  EXPECT_EQ(bank.path, raw.dir());
}

TEST(LocateBankTest, ReadOnlyBankIsLocatedAndItsFilesArePresent) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ind0.ban", RecordFile({}));
  for (const std::string& name : raw.Names()) {
    ASSERT_EQ(chmod((raw.dir() + name).c_str(), 0444), 0);
  }
  ASSERT_EQ(chmod(raw.dir().c_str(), 0555), 0);
  Bank bank;
  AimBankAt(bank, raw.dir());
  EXPECT_EQ(ProbeBankConfiguration(bank), 1);
  EXPECT_TRUE(bank.field_presence[kIndexNames]);
  chmod(raw.dir().c_str(), 0755);  // so that the folder can be removed
}

TEST(LocateBankTest, FilesAreMappedOncePerRun) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ind0.ban", RecordFile({7}));
  Bank bank;
  AimBankAt(bank, raw.dir());
  const MappedFile* first = BankFile(bank, "ind0.ban");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BankFile(bank, "IND0.BAN"), first);
  OpenIntoSlot(bank, BankSlot::kValue, "ind0.ban");
  CloseSlot(bank, BankSlot::kValue);
  OpenIntoSlot(bank, BankSlot::kValue, "ind0.ban");
  EXPECT_EQ(SlotFile(bank, BankSlot::kValue), first);
  CloseSlot(bank, BankSlot::kValue);
  CloseSlot(bank, BankSlot::kValue);  // closing an empty slot has no effect
  EXPECT_FALSE(SlotOpen(bank, BankSlot::kValue));
}

TEST(FieldPresenceTest, OnlyIndexAndJournalReferenceTablesGiveFlagsTenAndThirteen) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ind0.ban", RecordFile({0}));
  raw.Write("so_rl0.ban", RecordFile({0}));
  Bank bank;
  AimBankAt(bank, raw.dir());
  ASSERT_EQ(ProbeBankConfiguration(bank), 1);
  for (int code = 0; code < kFieldKindCount; ++code) {
    const FieldKind kind = FieldKindOf(code);
    EXPECT_EQ(bank.field_presence[kind], kind == 10 || kind == 13) << "kind " << kind;
    EXPECT_EQ(FieldPresent(bank, kind), kind == 10 || kind == 13) << "kind " << kind;
  }
  for (int code : {-1, kFieldKindCount, 100, 1000}) {
    EXPECT_FALSE(FieldPresent(bank, FieldKindOf(code))) << code;
  }
}

TEST(FieldPresenceTest, UnknownTableDecidesEveryCodeWithoutAFamily) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("unknown0.ban", RecordFile({}));
  raw.Write("kw0.ban", RecordFile({}));
  Bank bank;
  AimBankAt(bank, raw.dir());
  ASSERT_EQ(ProbeBankConfiguration(bank), 1);
  for (int code = 0; code < kFieldKindCount; ++code) {
    const FieldKind kind = FieldKindOf(code);
    const bool has_family = kind == 0 || (kind >= 10 && kind <= 13) || kind == 20 || kind == 21;
    EXPECT_EQ(bank.field_presence[kind], kind == 21 || !has_family) << "kind " << kind;
  }
}

TEST(FieldPresenceTest, EmptyFileIsPresent) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ab0.ban", {});
  Bank bank;
  AimBankAt(bank, raw.dir());
  ASSERT_EQ(ProbeBankConfiguration(bank), 1);
  EXPECT_TRUE(bank.field_presence[kAbstracts]);
  OpenFileSet(bank, 0, kAbstracts);
  ASSERT_TRUE(SlotOpen(bank, BankSlot::kValue));
  EXPECT_EQ(SlotFile(bank, BankSlot::kValue)->size(), 0u);
  EXPECT_EQ(EndRecord(bank, BankSlot::kValue), 0);
}

// A bank that holds every file of every family, each a header only.
class CompleteBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (FieldKind kind : {kAbstracts, kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors,
                           kKeywords, kJournalDictionary}) {
      for (const std::string& name :
           {ReferenceTableName(kind), ValueListFileName(kind), DictionaryIndexName(kind),
            TextFileName(kind), ReverseIndexName(kind), ReverseListName(kind)}) {
        if (!name.empty() && name != "unknown0.ban") raw_.Write(name, RecordFile({}));
      }
    }
    AimBankAt(bank_, raw_.dir());
  }
  RawBank raw_;
  Bank bank_;
};

TEST_F(CompleteBankTest, JournalDictionaryIsOpenedByTheFirstValueOpen) {
  OpenIntoSlot(bank_, BankSlot::kReverseIndex, "0kw.rev");
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kJournalText));  // reverse slots do not open it
  OpenFileSet(bank_, 0, kJournalReferences);
  EXPECT_EQ(SlotName(bank_, BankSlot::kValue), "so_rl0.ban");
  EXPECT_EQ(SlotName(bank_, BankSlot::kJournalIndex), "joudic2.ban");
  EXPECT_EQ(SlotName(bank_, BankSlot::kJournalText), "joudic.ban");
  CloseSlot(bank_, BankSlot::kValue);
  EXPECT_TRUE(SlotOpen(bank_, BankSlot::kJournalText));
}

TEST_F(CompleteBankTest, FileSetsFillTheirSlots) {
  struct Case {
    int set;
    int kind;  // a field code, known or not
    std::vector<std::pair<BankSlot, std::string>> slots;
  };
  const std::vector<Case> cases = {
      {0, 0, {{BankSlot::kValue, "ab0.ban"}}},
      {1, 0, {{BankSlot::kDictionary, "ab.ban"}}},
      {2, 0, {}},
      {0, 10, {{BankSlot::kValue, "ind0.ban"}}},
      {1, 11, {{BankSlot::kValue, "ti_rt0.ban"}}},
      {2, 12, {{BankSlot::kDictionary, "cc2.ban"}, {BankSlot::kText, "cc.ban"}}},
      {2, 13, {{BankSlot::kDictionary, "so_rl2.ban"}, {BankSlot::kText, "so_rl.ban"}}},
      {0, 20, {{BankSlot::kValue, "au_ra0.ban"}}},
      {1, 20, {{BankSlot::kValue, "au_ra1.ban"}}},
      {1, 21, {{BankSlot::kValue, "kw1.ban"}}},
      {2, 21, {{BankSlot::kDictionary, "kw2.ban"}, {BankSlot::kText, "kw.ban"}}},
      {0, 101, {}},
      {1, 101, {}},
      {2, 101, {{BankSlot::kDictionary, "joudic2.ban"}, {BankSlot::kText, "joudic.ban"}}},
      {0, 5, {}},
      {2, 30, {}},
      {3, 10, {}},
  };
  for (const Case& c : cases) {
    Bank bank;
    AimBankAt(bank, raw_.dir());
    OpenFileSet(bank, c.set, FieldKindOf(c.kind));
    for (BankSlot slot : {BankSlot::kValue, BankSlot::kDictionary, BankSlot::kText,
                          BankSlot::kReverseIndex, BankSlot::kReverseList}) {
      std::string expected;
      for (const auto& [s, name] : c.slots) {
        if (s == slot) expected = name;
      }
      EXPECT_EQ(SlotName(bank, slot), expected)
          << "set " << c.set << " kind " << c.kind << " slot " << static_cast<int>(slot);
    }
    // The journal dictionary is open exactly when one of the three slots was opened.
    EXPECT_EQ(SlotOpen(bank, BankSlot::kJournalText), !c.slots.empty())
        << "set " << c.set << " kind " << c.kind;
  }
}

TEST_F(CompleteBankTest, JournalDictionaryKindOpensItsOwnSlotsForAnySet) {
  for (int set : {0, 1, 2}) {
    Bank bank;
    AimBankAt(bank, raw_.dir());
    OpenFileSet(bank, set, kJournalDictionary);
    EXPECT_EQ(SlotName(bank, BankSlot::kJournalIndex), "joudic2.ban");
    EXPECT_EQ(SlotName(bank, BankSlot::kJournalText), "joudic.ban");
    EXPECT_FALSE(SlotOpen(bank, BankSlot::kDictionary));
  }
}

TEST_F(CompleteBankTest, ScanFilesOfMultiValuedFieldsIncludeTheValueList) {
  OpenScanFiles(bank_, kKeywords);
  EXPECT_EQ(SlotName(bank_, BankSlot::kValue), "kw0.ban");
  EXPECT_EQ(SlotName(bank_, BankSlot::kDictionary), "kw1.ban");
  Bank titles;
  AimBankAt(titles, raw_.dir());
  OpenScanFiles(titles, kTitles);
  EXPECT_EQ(SlotName(titles, BankSlot::kValue), "ti_rt0.ban");
  EXPECT_FALSE(SlotOpen(titles, BankSlot::kDictionary));
  Bank abstracts;
  AimBankAt(abstracts, raw_.dir());
  OpenScanFiles(abstracts, kAbstracts);
  EXPECT_FALSE(SlotOpen(abstracts, BankSlot::kValue));
}

TEST_F(CompleteBankTest, ReversePairExistsOnlyWhenBothFilesAreThere) {
  raw_.Remove("1ti_rt.rev");
  raw_.Remove("0so_rl.rev");
  Bank bank;
  AimBankAt(bank, raw_.dir());
  EXPECT_EQ(ReversePairExists(bank, kIndexNames), 1);
  EXPECT_EQ(ReversePairExists(bank, kAuthors), 1);
  EXPECT_EQ(ReversePairExists(bank, kTitles), 0);
  EXPECT_EQ(ReversePairExists(bank, kJournalReferences), 0);
  EXPECT_EQ(ReversePairExists(bank, kAbstracts), 0);
  EXPECT_EQ(ReversePairExists(bank, kJournalDictionary), 0);
}

TEST_F(CompleteBankTest, ReverseOpensReportWhatTheSlotsHold) {
  raw_.Write("1kw.rev", RecordFile({0, 4, 0}));
  raw_.Remove("0ti_rt.rev");
  Bank bank;
  AimBankAt(bank, raw_.dir());
  EXPECT_EQ(OpenReverseIndex(bank, kKeywords), 1);
  EXPECT_EQ(OpenReverseList(bank, kKeywords), 5);
  EXPECT_EQ(OpenReverseIndex(bank, kTitles), 0);
  EXPECT_FALSE(SlotOpen(bank, BankSlot::kReverseIndex));
  OpenReversePair(bank, kAuthors);
  EXPECT_EQ(SlotName(bank, BankSlot::kReverseIndex), "0au_ra.rev");
  EXPECT_EQ(SlotName(bank, BankSlot::kReverseList), "1au_ra.rev");
}

}  // namespace
}  // namespace velmorandet
