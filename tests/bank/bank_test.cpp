#include "bank/bank.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bank/mapped_file.h"
#include "bank/record_access.h"
#include "bank/slot_scope.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"
#include "support/scoped_environment.h"

namespace velmorandet {
namespace {

using testing::AimBankAt;
using testing::RawBank;
using testing::RecordFile;
using testing::ScopedEnvironment;
using testing::TestBank;

std::string SlotName(const BankView& view, BankSlot slot) {
  const MappedFile* file = SlotFile(view, slot);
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

TEST(LocateBankTest, MissingBankGivesNoDirectoryAndADescriptionOfThePlaces) {
  RawBank empty;  // no JOUDIC.BAN
  const BankSearch search{{empty.dir(), empty.root() + "elsewhere/"}, "VELMORANDET_BANK is not set"};
  EXPECT_EQ(LocateBank(search), "");
  std::string error;
  EXPECT_EQ(Bank::Find(search, &error), nullptr);
  const std::string description = DescribeBankSearch(search);
  EXPECT_EQ(error, description);
  EXPECT_NE(description.find("JOUDIC.BAN"), std::string::npos);
  EXPECT_NE(description.find(empty.dir()), std::string::npos);
  EXPECT_NE(description.find(empty.root() + "elsewhere/"), std::string::npos);
  EXPECT_NE(description.find("VELMORANDET_BANK is not set"), std::string::npos);
  EXPECT_EQ(description.find('\n'), std::string::npos);
  const Bank none;  // the bank of a program that found none: nothing there
  EXPECT_EQ(none.FileExists("joudic.ban"), 0);
  EXPECT_FALSE(none.FieldPresent(kJournalReferences));
}

TEST(LocateBankTest, FirstCandidateHoldingTheProbeFileInAnyCaseWins) {
  RawBank first;   // holds other files but no journal dictionary
  RawBank second;  // the bank, its names in upper case
  RawBank third;
  first.Write("ind0.ban", RecordFile({}));
  second.Write("JOUDIC.BAN", RecordFile({}));
  second.Write("Ind0.Ban", RecordFile({5}));
  third.WriteJournals({"J. Mol. Biol."});
  const BankSearch search{{first.dir(), second.dir(), third.dir()}, "test"};
  ASSERT_EQ(LocateBank(search), second.dir());
  std::string error;
  const std::unique_ptr<Bank> bank = Bank::Find(search, &error);
  ASSERT_NE(bank, nullptr) << error;
  EXPECT_EQ(bank->path(), second.dir());
  EXPECT_EQ(bank->FileExists("ind0.ban"), 1);
  EXPECT_EQ(bank->FileExists("IND0.BAN"), 1);
  EXPECT_EQ(bank->FileExists("joudic.ban"), 1);
  EXPECT_EQ(bank->FileExists("ti_rt0.ban"), 0);
  EXPECT_EQ(bank->PathOf("ind0.ban"), second.dir() + "Ind0.Ban");
  BankView view(*bank);
  OpenIntoSlot(view, BankSlot::kValue, "ind0.ban");
  EXPECT_EQ(ReadInt32(view, BankSlot::kValue, 2), 5);
}

TEST(LocateBankTest, CandidateWithoutTrailingSlashIsUsable) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  std::string dir = raw.dir();
  dir.pop_back();
  EXPECT_EQ(LocateBank(SearchOfDirectory(dir, "test")), raw.dir());
}

// A process out of file descriptors cannot look into the directory: that is an error naming the
// place, never a bank taken for absent (the programs would say "no bank found").
TEST(LocateBankTest, RunningOutOfDescriptorsIsAnErrorNotAMissingBank) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  const BankSearch search = SearchOfDirectory(raw.dir(), "test");
  rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  std::vector<int> held;
  rlimit few = before;
  few.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  for (int fd = dup(0); fd >= 0; fd = dup(0)) held.push_back(fd);
  std::string found = "(nothing)";
  std::exception_ptr failure;
  try {
    found = LocateBank(search);
  } catch (...) {
    failure = std::current_exception();  // looked at once the descriptors are back, as the
                                         // sanitizers' checks of the object need some
  }
  for (const int fd : held) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  ASSERT_NE(failure, nullptr) << "answered \"" << found << "\"";
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error& e) {
    EXPECT_EQ(std::string(e.what()), raw.dir() + ": " + std::strerror(EMFILE));
  }
  EXPECT_EQ(LocateBank(search), raw.dir());
}

TEST(LocateBankTest, ReadOnlyBankIsLocatedAndItsFilesArePresent) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ind0.ban", RecordFile({}));
  for (const std::string& name : raw.Names()) {
    ASSERT_EQ(chmod((raw.dir() + name).c_str(), 0444), 0);
  }
  ASSERT_EQ(chmod(raw.dir().c_str(), 0555), 0);
  TestBank bank;
  EXPECT_TRUE(bank.Open(raw.dir()));
  EXPECT_TRUE(bank.bank().FieldPresent(kIndexNames));
  chmod(raw.dir().c_str(), 0755);  // so that the folder can be removed
}

TEST(LocateBankTest, FilesAreMappedOnceWhenTheBankOpens) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ind0.ban", RecordFile({7}));
  TestBank bank;
  AimBankAt(bank, raw.dir());
  const MappedFile* first = bank.bank().File("ind0.ban");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(bank.bank().File("IND0.BAN"), first);
  OpenIntoSlot(bank, BankSlot::kValue, "ind0.ban");
  CloseSlot(bank, BankSlot::kValue);
  OpenIntoSlot(bank, BankSlot::kValue, "ind0.ban");
  EXPECT_EQ(SlotFile(bank, BankSlot::kValue), first);
  CloseSlot(bank, BankSlot::kValue);
  CloseSlot(bank, BankSlot::kValue);  // closing an empty slot has no effect
  EXPECT_FALSE(SlotOpen(bank, BankSlot::kValue));
  // What a bank holds is fixed when it opens: a file written later is not seen.
  raw.Write("ti_rt0.ban", RecordFile({}));
  EXPECT_EQ(bank.bank().FileExists("ti_rt0.ban"), 0);
}

TEST(FieldPresenceTest, OnlyIndexAndJournalReferenceTablesGiveFlagsTenAndThirteen) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ind0.ban", RecordFile({0}));
  raw.Write("so_rl0.ban", RecordFile({0}));
  TestBank bank;
  ASSERT_TRUE(bank.Open(raw.dir()));
  for (int code = 0; code < kFieldKindCount; ++code) {
    const FieldKind kind = FieldKindOf(code);
    EXPECT_EQ(bank.bank().FieldPresent(kind), kind == 10 || kind == 13) << "kind " << kind;
  }
  for (int code : {-1, kFieldKindCount, 100, 1000}) {
    EXPECT_FALSE(bank.bank().FieldPresent(FieldKindOf(code))) << code;
  }
}

TEST(FieldPresenceTest, UnknownTableDecidesEveryCodeWithoutAFamily) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("unknown0.ban", RecordFile({}));
  raw.Write("kw0.ban", RecordFile({}));
  TestBank bank;
  ASSERT_TRUE(bank.Open(raw.dir()));
  for (int code = 0; code < kFieldKindCount; ++code) {
    const FieldKind kind = FieldKindOf(code);
    const bool has_family = kind == 0 || (kind >= 10 && kind <= 13) || kind == 20 || kind == 21;
    EXPECT_EQ(bank.bank().FieldPresent(kind), kind == 21 || !has_family) << "kind " << kind;
  }
}

TEST(FieldPresenceTest, EmptyFileIsPresent) {
  RawBank raw;
  raw.WriteJournals({"J. Mol. Biol."});
  raw.Write("ab0.ban", {});
  TestBank bank;
  ASSERT_TRUE(bank.Open(raw.dir()));
  EXPECT_TRUE(bank.bank().FieldPresent(kAbstracts));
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
  TestBank bank_;
};

// A scope gives back what it found: the slots its caller had open stay open, empty ones are
// closed again; two views of one bank never see each other's slots.
TEST_F(CompleteBankTest, SlotScopeGivesTheSlotsBackAsItFoundThem) {
  OpenFileSet(bank_, 2, kTitles);
  {
    SlotScope inner(bank_);
    inner.FileSet(2, kAuthors).FileSet(0, kKeywords).ReversePair(kKeywords);
    EXPECT_EQ(SlotName(bank_, BankSlot::kDictionary), "au_ra2.ban");
    EXPECT_EQ(SlotName(bank_, BankSlot::kValue), "kw0.ban");
    EXPECT_EQ(SlotName(bank_, BankSlot::kReverseList), "1kw.rev");
  }
  EXPECT_EQ(SlotName(bank_, BankSlot::kDictionary), "ti_rt2.ban");
  EXPECT_EQ(SlotName(bank_, BankSlot::kText), "ti_rt.ban");
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kValue));
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kReverseIndex));
  EXPECT_FALSE(SlotOpen(bank_, BankSlot::kReverseList));
  BankView other(bank_.bank());
  OpenFileSet(other, 2, kKeywords);
  EXPECT_EQ(SlotName(bank_, BankSlot::kDictionary), "ti_rt2.ban");
  EXPECT_EQ(SlotName(other, BankSlot::kDictionary), "kw2.ban");
}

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
    TestBank bank;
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
    TestBank bank;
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
  TestBank titles;
  AimBankAt(titles, raw_.dir());
  OpenScanFiles(titles, kTitles);
  EXPECT_EQ(SlotName(titles, BankSlot::kValue), "ti_rt0.ban");
  EXPECT_FALSE(SlotOpen(titles, BankSlot::kDictionary));
  TestBank abstracts;
  AimBankAt(abstracts, raw_.dir());
  OpenScanFiles(abstracts, kAbstracts);
  EXPECT_FALSE(SlotOpen(abstracts, BankSlot::kValue));
}

TEST_F(CompleteBankTest, ReversePairExistsOnlyWhenBothFilesAreThere) {
  raw_.Remove("1ti_rt.rev");
  raw_.Remove("0so_rl.rev");
  TestBank bank;
  AimBankAt(bank, raw_.dir());
  EXPECT_EQ(bank.bank().ReversePairExists(kIndexNames), 1);
  EXPECT_EQ(bank.bank().ReversePairExists(kAuthors), 1);
  EXPECT_EQ(bank.bank().ReversePairExists(kTitles), 0);
  EXPECT_EQ(bank.bank().ReversePairExists(kJournalReferences), 0);
  EXPECT_EQ(bank.bank().ReversePairExists(kAbstracts), 0);
  EXPECT_EQ(bank.bank().ReversePairExists(kJournalDictionary), 0);
}

TEST_F(CompleteBankTest, ReverseOpensReportWhatTheSlotsHold) {
  raw_.Write("1kw.rev", RecordFile({0, 4, 0}));
  raw_.Remove("0ti_rt.rev");
  TestBank bank;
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
