// The motif index alone, written and read in memory: every gram of every abstract leads to its
// reference, whatever the segment, the block or the count that makes a gram common; grams
// absent from the abstracts lead nowhere; an index made for other abstracts, or cut, is not
// opened; a damaged one is read without reading outside it.
#include "bank/motif_index.h"

#include <optional>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

constexpr std::uint64_t kAbstractBytes = 123456;

// The index of texts, text i being the abstract of reference first + i (empty: none).
std::string IndexOf(const std::vector<std::string>& texts, ReferenceNumber first = 2) {
  MotifIndexWriter writer;
  std::string index(kMotifHeaderBytes, '\0');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].empty()) writer.Add(first + static_cast<ReferenceNumber>(i), texts[i]);
    index += writer.TakeSegments();
  }
  index += writer.Finish(first + static_cast<ReferenceNumber>(texts.size()), kAbstractBytes);
  const std::string header = writer.Header();
  index.replace(0, header.size(), header);
  return index;
}

bool Holds(const std::vector<ReferenceRange>& ranges, ReferenceNumber r) {
  for (const ReferenceRange& range : ranges) {
    if (range.first <= r && r < range.end) return true;
  }
  return false;
}

std::size_t Count(const std::vector<ReferenceRange>& ranges) {
  std::size_t count = 0;
  for (const ReferenceRange& range : ranges) count += static_cast<std::size_t>(range.end - range.first);
  return count;
}

std::vector<std::pair<ReferenceNumber, ReferenceNumber>> Pairs(
    const std::vector<ReferenceRange>& ranges) {
  std::vector<std::pair<ReferenceNumber, ReferenceNumber>> pairs;
  for (const ReferenceRange& range : ranges) pairs.emplace_back(range.first, range.end);
  return pairs;
}

std::string RandomText(std::mt19937& random, std::size_t length, std::string_view alphabet) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
  return text;
}

TEST(MotifGramsTest, FiveBytesInARowFoldedWithoutBlanksOrControlCharacters) {
  using Grams = std::vector<MotifGram>;
  const auto gram = [](std::string_view five) { return MotifGramsOf(five).at(0); };
  EXPECT_EQ(gram("GATCG"), MotifGram{0x4741544347});
  EXPECT_EQ(gram("gatcg"), gram("GATCG"));
  EXPECT_EQ(MotifGramsOf("gatc gatcga"), (Grams{gram("GATCG"), gram("ATCGA")}));
  EXPECT_EQ(MotifGramsOf("GATC\tGATCG\x01GATC"), (Grams{gram("GATCG")}));
  EXPECT_EQ(MotifGramsOf("\xE9t\xE9t\xFF"), (Grams{0xE954E954FF}));  // bytes from 128 on count
  EXPECT_TRUE(MotifGramsOf("GATC").empty());
  EXPECT_TRUE(MotifGramsOf("").empty());
}

// Every gram of every text leads to the text's reference: texts over several segments, with grams
// common to many blocks, rare ones and references without abstracts between them.
TEST(MotifIndexTest, EveryGramOfEveryAbstractLeadsToItsReference) {
  std::mt19937 random(1994);
  const std::size_t references = 2 * 65536 + 3000;  // three segments, the last one short
  std::vector<std::string> texts(references);
  for (std::size_t i = 0; i < references; ++i) {
    if (random() % 5 == 0) continue;  // no abstract
    texts[i] = "The sequence of " + RandomText(random, 3 + random() % 12, "ACGT") + " is " +
               RandomText(random, random() % 8, "abcdefghij :-()0123456789");
  }
  const std::string bytes = IndexOf(texts);
  const auto index = MotifIndex::Open(bytes, static_cast<ReferenceNumber>(references + 2), kAbstractBytes);
  ASSERT_NE(index, nullptr);
  for (std::size_t i = 0; i < references; i += 97) {
    const auto r = static_cast<ReferenceNumber>(i + 2);
    for (const MotifGram gram : MotifGramsOf(texts[i])) {
      ASSERT_TRUE(Holds(index->Candidates({{gram}}), r)) << "reference " << r << " text " << texts[i];
    }
  }
  // "SEQUE" is in nearly every block of the first two segments: common there, every block a
  // candidate; "ZZZZZ" is in none.
  EXPECT_GE(Count(index->Candidates({MotifGramsOf("SEQUENCE")})), 2u * 65536);
  EXPECT_TRUE(index->Candidates({MotifGramsOf("ZZZZZ")}).empty());
}

TEST(MotifIndexTest, AllGramsOfAnAlternativeInOneBlockAndAnyAlternative) {
  // Blocks of 16 references: 2..17, 18..33, 34..49.
  std::vector<std::string> texts(48);
  texts[0] = "AAAAA";        // reference 2, block 0
  texts[5] = "CCCCC";        // reference 7, block 0
  texts[20] = "AAAAA GGGGG";  // reference 22, block 1
  texts[40] = "CCCCC";       // reference 42, block 2
  const std::string bytes = IndexOf(texts);
  const auto index = MotifIndex::Open(bytes, 50, kAbstractBytes);
  ASSERT_NE(index, nullptr);
  const auto a = MotifGramsOf("AAAAA"), c = MotifGramsOf("CCCCC"), g = MotifGramsOf("GGGGG");
  using Ranges = std::vector<std::pair<ReferenceNumber, ReferenceNumber>>;
  const auto ranges = [&](const MotifAlternatives& alternatives) {
    Ranges found;
    for (const ReferenceRange& range : index->Candidates(alternatives)) found.emplace_back(range.first, range.end);
    return found;
  };
  EXPECT_EQ(ranges({{a[0], c[0]}}), (Ranges{{2, 18}}));
  EXPECT_EQ(ranges({{a[0], g[0]}}), (Ranges{{18, 34}}));
  EXPECT_EQ(ranges({{g[0]}, {c[0]}}), (Ranges{{2, 50}}));  // blocks 1, and 0 and 2
  EXPECT_EQ(ranges({{a[0]}, {g[0]}}), (Ranges{{2, 34}}));
  EXPECT_EQ(ranges({{}}), (Ranges{{2, 50}}));  // no grams: every block
  EXPECT_TRUE(ranges({}).empty());
}

TEST(MotifIndexTest, TheSameAbstractsGiveTheSameBytes) {
  std::mt19937 random(7);
  std::vector<std::string> texts(5000);
  for (std::string& text : texts) text = RandomText(random, random() % 60, "ACGT -xyz");
  EXPECT_EQ(IndexOf(texts), IndexOf(texts));
  EXPECT_NE(IndexOf(texts), IndexOf(std::vector<std::string>(texts.begin(), texts.end() - 1)));
}

TEST(MotifIndexTest, AnIndexMadeForOtherAbstractsOrCutIsNotOpened) {
  const std::string bytes = IndexOf({"GATCGATC", "", "TTGACA"});
  EXPECT_NE(MotifIndex::Open(bytes, 5, kAbstractBytes), nullptr);
  EXPECT_EQ(MotifIndex::Open(bytes, 6, kAbstractBytes), nullptr);      // other references
  EXPECT_EQ(MotifIndex::Open(bytes, 5, kAbstractBytes + 8), nullptr);  // another ab.ban
  EXPECT_EQ(MotifIndex::Open(bytes.substr(0, bytes.size() - 1), 5, kAbstractBytes), nullptr);
  EXPECT_EQ(MotifIndex::Open(bytes.substr(0, 40), 5, kAbstractBytes), nullptr);
  std::string other_format = bytes;
  other_format[6] = 2;
  EXPECT_EQ(MotifIndex::Open(other_format, 5, kAbstractBytes), nullptr);
}

TEST(MotifIndexTest, NoReferencesGiveAnEmptyIndex) {
  const std::string bytes = IndexOf({});
  const auto index = MotifIndex::Open(bytes, 2, kAbstractBytes);
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->Candidates({MotifGramsOf("GATCG")}).empty());
}

// Damaged bytes past the header: the reader never reads outside the index (the address
// sanitizer watches), and a segment it cannot read is a candidate as a whole.
TEST(MotifIndexTest, DamagedSegmentsAreReadWithinTheFile) {
  std::mt19937 random(23);
  std::vector<std::string> texts(3000);
  for (std::string& text : texts) text = RandomText(random, 20 + random() % 40, "ACGT");
  const std::string bytes = IndexOf(texts);
  const auto gram = MotifGramsOf(texts[10]);
  for (int trial = 0; trial < 400; ++trial) {
    std::string damaged = bytes;
    for (int k = 0; k < 1 + trial % 4; ++k) {
      const std::size_t at = kMotifHeaderBytes + random() % (damaged.size() - kMotifHeaderBytes);
      damaged[at] = static_cast<char>(random());
    }
    const auto index = MotifIndex::Open(damaged, 3002, kAbstractBytes);
    if (index == nullptr) continue;
    const std::vector<ReferenceRange> ranges = index->Candidates({gram});
    for (const ReferenceRange& range : ranges) {
      ASSERT_LE(2, range.first);
      ASSERT_LT(range.first, range.end);
      ASSERT_LE(range.end, 3002);
    }
    // Refusing damage, the reader stops at a damaged place it meets, naming the byte, and reads
    // only inside the index too.
    const auto refusing = MotifIndex::Open(damaged, 3002, kAbstractBytes, "abmotif.ban");
    ASSERT_NE(refusing, nullptr);
    if (const auto damage = refusing->StructureDamage()) {
      ASSERT_LT(damage->byte, damaged.size());
    }
    try {
      EXPECT_EQ(Pairs(refusing->Candidates({gram})), Pairs(ranges));  // no damage met
    } catch (const BankDamage& damage) {
      EXPECT_EQ(std::string(damage.what()).rfind("abmotif.ban: byte ", 0), 0u) << damage.what();
    }
  }
  // The segment's directory entry pointing past the file: the whole segment is a candidate.
  std::string pointing_away = bytes;
  const std::size_t directory = pointing_away.size() - 16;
  pointing_away[directory + 7] = 0x7f;
  const auto index = MotifIndex::Open(pointing_away, 3002, kAbstractBytes);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(Count(index->Candidates({MotifGramsOf("ZZZZZ")})), 3000u);
  // Refusing damage, the check at open names the entry, and a search stops there.
  const auto refusing = MotifIndex::Open(pointing_away, 3002, kAbstractBytes, "abmotif.ban");
  ASSERT_NE(refusing, nullptr);
  const std::optional<MotifIndexDamage> damage = refusing->StructureDamage();
  ASSERT_TRUE(damage.has_value());
  EXPECT_EQ(damage->byte, directory);
  EXPECT_EQ(index->StructureDamage()->byte, directory);
  EXPECT_EQ(MotifIndex::Open(bytes, 3002, kAbstractBytes, "abmotif.ban")->StructureDamage(),
            std::nullopt);
  EXPECT_THROW(refusing->Candidates({MotifGramsOf("ZZZZZ")}), BankDamage);
}

}  // namespace
}  // namespace velmorandet
