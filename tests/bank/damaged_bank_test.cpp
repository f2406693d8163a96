// Damaged banks: every file of a small sound bank is truncated at every length, has each of its
// 32-bit words replaced by extreme values, and has random bytes changed; after each damage every
// reading operation is run over every item. Nothing may read outside a file (the sanitizer build
// reports it), overrun a list, crash or hang, and the results keep their bounds.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/bank_map.h"
#include "bank/conversion.h"
#include "bank/dictionary.h"
#include "bank/record_access.h"
#include "bank/text_expansion.h"
#include "gtest/gtest.h"
#include "support/raw_bank.h"

namespace velmorandet {
namespace {

using testing::TestBank;
using testing::AimBankAt;
using testing::Bytes;
using testing::RawBank;
using testing::RawReference;
using testing::SetInt32;

constexpr FieldKind kFieldKinds[] = {kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors,
                               kKeywords};
constexpr std::int32_t kFirstProbe = -2;
constexpr std::int32_t kLastProbe = 24;  // past every record of the sound bank
constexpr int kListSize = 3;             // shorter than some runs
constexpr int kLimit = 4;                // lower than some conversions

std::vector<RawReference> DamageReferences() {
  const std::string escape_to_first_journal = std::string{'\xFF', '\0', '\x02'};
  std::vector<RawReference> refs(5);
  refs[0] = {"SMITH90", "Alpha helices", "cc one", escape_to_first_journal + " 12:3-9(1990)",
             {"Smith\x91", "Doe\x8F\x9F", "Roe R."}, {"helix", "\x7F-binding"},
             "\xB8 \xA8 uses \xAF " + std::string{'\xFF', '\0', '\x05'} + " data"};
  refs[1] = {"KAY91", "Beta sheets", "", "J. Mol. Biol. 1:2(1991)", {"Kay B."}, {}, ""};
  refs[2] = {"DOE92", "", "cc two", escape_to_first_journal + " 7:1(1992)", {"Doe\x8F\x9F"},
             {"helix", "DNA", "RNA"}, "A second abstract, long enough to run over records."};
  refs[3] = {"ROE93", "Alpha helices", "", "", {}, {}, "x"};
  refs[4] = {"LEE94", "Gamma turns", "", "", {"Lee K.", "Roe R.", "Smith\x91", "Kay B."},
             {"DNA"}, ""};
  return refs;
}

// Runs every reading operation over every item; checks the bounds of the results.
void ReadEverything(TestBank& bank) {
  std::string text;
  std::int32_t scratch = 0;
  std::vector<std::int32_t> list(kListSize);
  std::vector<std::int32_t> out(kLimit + 1);
  std::vector<std::int32_t> objects;
  for (std::int32_t e = kFirstProbe; e <= kLastProbe; ++e) objects.push_back(e);

  for (FieldKind kind : kFieldKinds) {
    OpenFileSet(bank, 2, kind);
    for (std::int32_t e = kFirstProbe; e <= kLastProbe; ++e) {
      ReadObjectText(bank, kind, text, e, scratch);
      MakePrintable(text);
    }
    for (const char* key : {"", "A", "Doe", "SMITH90", "helix", "\xFF"}) {
      const DictionarySearch search = FindInDictionary(bank, kind, key);
      EXPECT_GE(search.position, 2);
    }
    for (std::int32_t r = kFirstProbe; r <= kLastProbe; ++r) {
      const int count = FieldValuesOfReference(bank, r, list, kind);
      ASSERT_GE(count, 0);
      ASSERT_LE(count, kListSize);
      OpenFileSet(bank, 2, kind);  // FieldValuesOfReference closed only kValue
      for (int i = 0; i < count; ++i) ExpandText(bank, kind, text, list[i]);
    }
    CloseSlot(bank, BankSlot::kDictionary);
    CloseSlot(bank, BankSlot::kText);
    const int n = ConvertObjectsToReferences(bank, out, kLimit, objects, kind);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, kLimit + 1);
  }

  OpenFileSet(bank, 0, kAbstracts);
  OpenFileSet(bank, 1, kAbstracts);
  for (std::int32_t r = kFirstProbe; r <= kLastProbe; ++r) ExpandAbstract(bank, r, text, kAbstracts);
  CloseSlot(bank, BankSlot::kValue);
  CloseSlot(bank, BankSlot::kDictionary);

  for (const char* key : {"SMITH90", "KAY91", "LEE94", "NONE"}) {
    const std::int32_t r = FindReferenceByIndex(bank, key);
    (void)r;
  }

  OpenFileSet(bank, 0, kIndexNames);
  OpenFileSet(bank, 2, kIndexNames);
  const std::int32_t index_end = EndRecord(bank, BankSlot::kValue);
  for (std::int32_t r = kFirstProbe; r <= kLastProbe; ++r) {
    BankMapCharacter(bank, r, kLastProbe, index_end);
  }
  CloseSlot(bank, BankSlot::kValue);

  OpenFileSet(bank, 2, kJournalDictionaryAsDictionary);
  for (std::int32_t e = kFirstProbe; e <= kLastProbe; ++e) {
    ReadObjectText(bank, kJournalDictionaryAsDictionary, text, e, scratch);
  }
  FindInDictionary(bank, kJournalDictionaryAsDictionary, "Nucleic");
  for (std::int32_t n = 0; n <= kLastProbe; ++n) {
    ExpandJournal(bank, text, static_cast<std::uint16_t>(n));
    ASSERT_LE(text.size(), 499u);
  }
  for (std::uint16_t n : {std::uint16_t{0x7FFF}, std::uint16_t{0xFFFF}}) {
    ExpandJournal(bank, text, n);
  }
}

class DamagedBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRawBank(raw_, DamageReferences());
    for (const std::string& name : raw_.Names()) sound_.emplace_back(name, raw_.Read(name));
  }

  // Writes the damaged bytes in place of file `name`, reads everything, restores the file.
  void ReadWith(const std::string& name, const Bytes& damaged, const std::string& what) {
    SCOPED_TRACE(name + ": " + what);
    raw_.Write(name, damaged);
    {
      TestBank bank;
      AimBankAt(bank, raw_.dir());
      ReadEverything(bank);
    }
    raw_.Write(name, Original(name));
  }

  const Bytes& Original(const std::string& name) const {
    for (const auto& [file, bytes] : sound_) {
      if (file == name) return bytes;
    }
    throw std::logic_error("no file " + name);
  }

  RawBank raw_;
  std::vector<std::pair<std::string, Bytes>> sound_;
};

TEST_F(DamagedBankTest, SoundBankIsReadWhole) {
  TestBank bank;
  AimBankAt(bank, raw_.dir());
  ReadEverything(bank);
  EXPECT_EQ(FindReferenceByIndex(bank, "LEE94"), 6);
  OpenFileSet(bank, 0, kAbstracts);
  OpenFileSet(bank, 1, kAbstracts);
  std::string text;
  EXPECT_EQ(ExpandAbstract(bank, 2, text, kAbstracts), 1);
  EXPECT_EQ(text, "This program uses sequence J. Mol. Biol. data");
}

TEST_F(DamagedBankTest, EveryFileTruncatedAtEveryLength) {
  for (const auto& [name, bytes] : sound_) {
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      ReadWith(name, Bytes(bytes.begin(), bytes.begin() + length),
               "cut to " + std::to_string(length) + " bytes");
    }
  }
}

TEST_F(DamagedBankTest, EveryWordReplacedByExtremeValues) {
  const std::int32_t values[] = {0, 1, -1, 2, 0x0101, 0xFFFF, 0x01010101, INT32_MAX, INT32_MIN};
  for (const auto& [name, bytes] : sound_) {
    for (std::size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
      for (std::int32_t value : values) {
        Bytes damaged = bytes;
        SetInt32(damaged, offset, value);
        ReadWith(name, damaged,
                 "word at " + std::to_string(offset) + " set to " + std::to_string(value));
      }
    }
  }
}

TEST_F(DamagedBankTest, MissingFiles) {
  for (const auto& [name, bytes] : sound_) {
    raw_.Remove(name);
    {
      SCOPED_TRACE(name + " removed");
      TestBank bank;
      AimBankAt(bank, raw_.dir());
      ReadEverything(bank);
    }
    raw_.Write(name, bytes);
  }
}

TEST_F(DamagedBankTest, RandomBytesChanged) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 400; ++round) {
    const auto& [name, bytes] = sound_[random() % sound_.size()];
    if (bytes.empty()) continue;
    Bytes damaged = bytes;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
    }
    ReadWith(name, damaged, "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace velmorandet
