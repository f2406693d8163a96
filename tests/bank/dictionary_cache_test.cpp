#include "bank/dictionary_cache.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bank/bank.h"
#include "bank/dictionary.h"
#include "bank/record_access.h"
#include "gtest/gtest.h"
#include "search/dictionary_scan.h"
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

constexpr FieldKind kDictionaryKinds[] = {kIndexNames, kTitles, kCcField, kJournalReferences,
                                    kAuthors,    kKeywords, kJournalDictionaryAsDictionary};

std::vector<SourceReference> CacheReferences() {
  return {
      MakeReference("SMITH90", {"Smith J.", "Doe A.B."}, "Alpha helices in DNA",
                    "Nucleic Acids Res. 12:3-9(1990)", {"helix", "DNA repair"},
                    "The structure of the protein was found.", "cc one"),
      MakeReference("KAY91", {"Kay B."}, "Beta sheets", "J. Mol. Biol. 1:2(1991)", {}, "", ""),
      MakeReference("DOE92", {"Doe A.B.", "von Roe R."}, "", "Gene 7:1(1992)",
                    {"helix", "RNA", "ATP-binding"}, "", "cc two"),
      MakeReference("LEE94", {"Lee K.", "Smith J."}, "Gamma turns (In) vivo", "", {"DNA"}, "", ""),
  };
}

// The dictionary of kind as the dictionary search keeps it: a search that finds nothing meets
// every object once.
std::shared_ptr<const ExpandedDictionary> KeptDictionary(const Bank& bank, FieldKind kind) {
  ObjectSearchProgress quiet;
  (void)SearchDictionaryObjects(bank, kind, ContextMatcher("\x01", ContextRule::kSubstring), 0,
                                quiet);
  bank.dictionary_cache().WaitForGathering();
  return bank.dictionary_cache().Find(kind);
}

// Compares the kept texts of kind with ReadObjectText's for every object and around them.
void ExpectSameTexts(TestBank& bank, FieldKind kind, const ExpandedDictionary& dictionary) {
  OpenFileSet(bank, 2, kind);
  const std::int32_t end = EndRecord(bank, BankSlot::kDictionary);
  EXPECT_EQ(dictionary.end_record, ReadableEndRecord(bank, BankSlot::kDictionary, 4))
      << "kind " << kind;
  std::string text;
  std::int32_t scratch = 0;
  std::vector<std::int32_t> objects = {-2, 0, 1, INT32_MIN, INT32_MAX, end < INT32_MAX ? end + 1 : end};
  for (std::int32_t e = 2; e <= end && e < 64; ++e) objects.push_back(e);
  for (std::int32_t e : objects) {
    ReadObjectText(bank, kind, text, e, scratch);
    EXPECT_EQ(dictionary.Text(e), text) << "kind " << kind << " object " << e;
  }
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);
}

class DictionaryCacheTest : public ::testing::Test {
 protected:
  DictionaryCacheTest() : fixture_(CacheReferences()) {
    AimBankAt(bank_, fixture_.dir());
    bank_.bank().dictionary_cache().SetBound(std::size_t{1} << 30);
  }
  FixtureBank fixture_;
  TestBank bank_;
};

TEST_F(DictionaryCacheTest, KeptTextsAreThoseOfReadObjectText) {
  for (FieldKind kind : kDictionaryKinds) {
    const std::shared_ptr<const ExpandedDictionary> dictionary = KeptDictionary(bank_, kind);
    ASSERT_NE(dictionary, nullptr) << "kind " << kind;
    EXPECT_GT(dictionary->end_record, 2) << "kind " << kind;
    ExpectSameTexts(bank_, kind, *dictionary);
  }
}

TEST_F(DictionaryCacheTest, LaterSearchesReuseTheBlockAndTheSlotsAreGivenBack) {
  OpenFileSet(bank_, 2, kAuthors);
  const MappedFile* dictionary_slot = SlotFile(bank_, BankSlot::kDictionary);
  const MappedFile* text_slot = SlotFile(bank_, BankSlot::kText);
  const std::shared_ptr<const ExpandedDictionary> titles = KeptDictionary(bank_, kTitles);
  ASSERT_NE(titles, nullptr);
  EXPECT_EQ(SlotFile(bank_, BankSlot::kDictionary), dictionary_slot);
  EXPECT_EQ(SlotFile(bank_, BankSlot::kText), text_slot);
  EXPECT_EQ(KeptDictionary(bank_, kTitles), titles);
  EXPECT_EQ(bank_.bank().dictionary_cache().Bytes(), titles->Bytes());
}

TEST_F(DictionaryCacheTest, ObjectAtFindsTheObjectHoldingEachByte) {
  const std::shared_ptr<const ExpandedDictionary> keywords = KeptDictionary(bank_, kKeywords);
  ASSERT_NE(keywords, nullptr);
  ASSERT_FALSE(keywords->block.empty());
  for (std::int32_t e = 2; e < keywords->end_record; ++e) {
    const std::string_view text = keywords->Text(e);
    const auto start = static_cast<std::size_t>(text.data() - keywords->block.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(keywords->ObjectAt(start + i), e) << "object " << e << " byte " << i;
    }
  }
}

TEST_F(DictionaryCacheTest, LeastRecentlyUsedFieldIsDroppedFirst) {
  std::size_t sizes[3] = {};
  const FieldKind kinds[3] = {kTitles, kAuthors, kKeywords};
  for (int i = 0; i < 3; ++i) sizes[i] = KeptDictionary(bank_, kinds[i])->Bytes();
  TestBank bank;
  AimBankAt(bank, fixture_.dir());
  // Any two fit, all three do not.
  bank.bank().dictionary_cache().SetBound(sizes[0] + sizes[1] + sizes[2] - 1);
  ASSERT_NE(KeptDictionary(bank, kTitles), nullptr);
  ASSERT_NE(KeptDictionary(bank, kAuthors), nullptr);
  ASSERT_NE(KeptDictionary(bank, kTitles), nullptr);  // titles used last
  ASSERT_NE(KeptDictionary(bank, kKeywords), nullptr);
  EXPECT_NE(bank.bank().dictionary_cache().Find(kTitles), nullptr);
  EXPECT_EQ(bank.bank().dictionary_cache().Find(kAuthors), nullptr);
  EXPECT_NE(bank.bank().dictionary_cache().Find(kKeywords), nullptr);
  EXPECT_LE(bank.bank().dictionary_cache().Bytes(), bank.bank().dictionary_cache().bound_bytes());
  // Authors come back, expanded anew, in place of the titles (now the least recently used).
  const std::shared_ptr<const ExpandedDictionary> authors = KeptDictionary(bank, kAuthors);
  ASSERT_NE(authors, nullptr);
  ExpectSameTexts(bank, kAuthors, *authors);
  EXPECT_EQ(bank.bank().dictionary_cache().Find(kTitles), nullptr);
  EXPECT_NE(bank.bank().dictionary_cache().Find(kKeywords), nullptr);
}

TEST_F(DictionaryCacheTest, DictionaryLargerThanTheBoundIsNotKept) {
  const std::size_t title_bytes = KeptDictionary(bank_, kTitles)->Bytes();
  const std::size_t keyword_bytes = KeptDictionary(bank_, kKeywords)->Bytes();
  ASSERT_GT(title_bytes, keyword_bytes);
  TestBank bank;
  AimBankAt(bank, fixture_.dir());
  bank.bank().dictionary_cache().SetBound(title_bytes - 1);
  EXPECT_EQ(KeptDictionary(bank, kTitles), nullptr);
  EXPECT_TRUE(bank.bank().dictionary_cache().KnownTooLarge(kTitles));
  EXPECT_EQ(bank.bank().dictionary_cache().Bytes(), 0u);
  EXPECT_NE(KeptDictionary(bank, kKeywords), nullptr);
  EXPECT_EQ(KeptDictionary(bank, kTitles), nullptr);
  EXPECT_NE(bank.bank().dictionary_cache().Find(kKeywords), nullptr);
  // A larger bound lets it in.
  bank.bank().dictionary_cache().SetBound(title_bytes + keyword_bytes);
  EXPECT_NE(KeptDictionary(bank, kTitles), nullptr);
  EXPECT_EQ(bank.bank().dictionary_cache().Bytes(), title_bytes + keyword_bytes);
  // A smaller one drops the least recently used field at once.
  bank.bank().dictionary_cache().SetBound(title_bytes);
  EXPECT_EQ(bank.bank().dictionary_cache().Find(kKeywords), nullptr);
  EXPECT_NE(bank.bank().dictionary_cache().Find(kTitles), nullptr);
}

TEST_F(DictionaryCacheTest, BoundZeroTurnsTheCacheOffAndAbstractsAreNeverKept) {
  EXPECT_EQ(KeptDictionary(bank_, kAbstracts), nullptr);
  EXPECT_EQ(KeptDictionary(bank_, kJournalDictionary), nullptr);
  EXPECT_EQ(KeptDictionary(bank_, FieldKindOf(30)), nullptr);
  bank_.bank().dictionary_cache().SetBound(0);
  for (FieldKind kind : kDictionaryKinds) EXPECT_EQ(KeptDictionary(bank_, kind), nullptr);
  EXPECT_EQ(bank_.bank().dictionary_cache().Bytes(), 0u);
}

// A dictionary made of n texts "t0", "t1", ... of kind.
std::unique_ptr<ExpandedDictionary> MadeDictionary(FieldKind kind, int n) {
  auto dictionary = std::make_unique<ExpandedDictionary>();
  dictionary->kind = kind;
  for (int i = 0; i < n; ++i) {
    const std::string text = std::string(1, 't').append(std::to_string(i));
    dictionary->block.insert(dictionary->block.end(), text.begin(), text.end());
    dictionary->offsets.push_back(static_cast<std::uint32_t>(dictionary->block.size()));
  }
  dictionary->end_record = n + 2;
  return dictionary;
}

TEST(DictionaryCacheGatheringTest, GathersOnAThreadOfItsOwnOnceAtATime) {
  DictionaryCache cache(std::size_t{1} << 20);
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
  std::thread::id gatherer;
  const auto gather = [&](std::stop_token) {
    gatherer = std::this_thread::get_id();
    ++runs;
    while (!release) std::this_thread::yield();
    cache.Keep(MadeDictionary(kTitles, 3));
  };
  cache.GatherInBackground(kTitles, gather);
  cache.GatherInBackground(kTitles, gather);  // being gathered: not again
  release = true;
  cache.WaitForGathering();
  EXPECT_EQ(runs, 1);
  EXPECT_NE(gatherer, std::this_thread::get_id());
  ASSERT_NE(cache.Find(kTitles), nullptr);
  cache.GatherInBackground(kTitles, gather);  // kept: not again
  cache.WaitForGathering();
  EXPECT_EQ(runs, 1);
}

TEST(DictionaryCacheGatheringTest, NothingIsGatheredWithTheCacheOffOrForAFieldTooLarge) {
  DictionaryCache cache(0);
  bool ran = false;
  cache.GatherInBackground(kTitles, [&](std::stop_token) { ran = true; });
  cache.WaitForGathering();
  EXPECT_FALSE(ran);
  cache.SetBound(1000);
  cache.MarkTooLarge(kAuthors);
  cache.GatherInBackground(kAuthors, [&](std::stop_token) { ran = true; });
  cache.WaitForGathering();
  EXPECT_FALSE(ran);
}

TEST(DictionaryCacheGatheringTest, ACacheThatGoesStopsItsGathering) {
  std::atomic<bool> started{false}, stopped{false};
  {
    DictionaryCache cache(std::size_t{1} << 20);
    cache.GatherInBackground(kKeywords, [&](std::stop_token stop) {
      started = true;
      while (!stop.stop_requested()) std::this_thread::yield();
      stopped = true;
    });
    while (!started) std::this_thread::yield();
  }
  EXPECT_TRUE(stopped);
}

TEST(DictionaryCacheSettingTest, VelmorandetCacheMbSetsTheBound) {
  struct Case {
    const char* setting;
    std::size_t bound;
  };
  const std::size_t mb = std::size_t{1} << 20;
  const std::vector<Case> cases = {{nullptr, 256 * mb}, {"0", 0},        {"3", 3 * mb},
                                   {"1024", 1024 * mb}, {"", 256 * mb},  {"12x", 256 * mb},
                                   {"-5", 256 * mb},    {" 7", 256 * mb}};
  for (const Case& c : cases) {
    if (c.setting == nullptr) {
      unsetenv("VELMORANDET_CACHE_MB");
    } else {
      setenv("VELMORANDET_CACHE_MB", c.setting, 1);
    }
    EXPECT_EQ(Bank().dictionary_cache().bound_bytes(), c.bound) << (c.setting ? c.setting : "unset");
  }
  unsetenv("VELMORANDET_CACHE_MB");
}

// Dictionaries whose index claims more objects than it holds, is cut inside a record, or points
// outside the text file, and text files cut short: the kept texts are still ReadObjectText's.
class DamagedDictionaryCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<RawReference> refs(4);
    refs[0] = {"SMITH90", "Alpha helices", "cc one", "J. Mol. Biol. 1:2(1991)",
               {"Smith\x91", "Doe\x8F\x9F"}, {"helix", "DNA"}, ""};
    refs[1] = {"KAY91", "Beta sheets and more words to fill records", "", "Gene 7:1(1992)",
               {"Kay B."}, {}, ""};
    refs[2] = {"DOE92", "", "cc two", "", {"Doe\x8F\x9F"}, {"RNA"}, ""};
    refs[3] = {"LEE94", "Gamma turns", "", "", {"Lee K."}, {"DNA"}, ""};
    WriteRawBank(raw_, refs);
  }

  void ExpectSameTextsWith(const std::string& name, const Bytes& bytes, FieldKind kind) {
    SCOPED_TRACE(name);
    const Bytes original = raw_.Read(name);
    raw_.Write(name, bytes);
    TestBank bank;
    AimBankAt(bank, raw_.dir());
    const std::shared_ptr<const ExpandedDictionary> dictionary = KeptDictionary(bank, kind);
    ASSERT_NE(dictionary, nullptr);
    ExpectSameTexts(bank, kind, *dictionary);
    raw_.Write(name, original);
  }

  RawBank raw_;
};

TEST_F(DamagedDictionaryCacheTest, DamagedFilesGiveTheSameTexts) {
  for (FieldKind kind : {kTitles, kAuthors, kKeywords, kJournalDictionaryAsDictionary}) {
    const std::string index = DictionaryIndexName(kind);
    const std::string texts = TextFileName(kind);
    const Bytes sound_index = raw_.Read(index);
    const Bytes sound_texts = raw_.Read(texts);
    for (std::int32_t claimed : {0, 1, 3, 40, 1 << 30, INT32_MAX, -7}) {
      Bytes bytes = sound_index;
      SetInt32(bytes, 0, claimed);
      ExpectSameTextsWith(index, bytes, kind);
    }
    for (std::size_t cut = 0; cut <= sound_index.size(); ++cut) {
      ExpectSameTextsWith(index, Bytes(sound_index.begin(), sound_index.begin() + cut), kind);
    }
    Bytes wild = sound_index;
    for (std::size_t offset = 4; offset + 4 <= wild.size(); offset += 8) {
      SetInt32(wild, offset, offset % 16 == 4 ? INT32_MAX : -1);
    }
    ExpectSameTextsWith(index, wild, kind);
    for (std::size_t cut = 0; cut <= sound_texts.size(); cut += 3) {
      ExpectSameTextsWith(texts, Bytes(sound_texts.begin(), sound_texts.begin() + cut), kind);
    }
  }
}

}  // namespace
}  // namespace velmorandet
