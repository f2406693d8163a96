// The abstract search with the bank's motif index against the same search on the same references
// without it, and both against the rule applied to the references' own abstracts: the same hits,
// places and alignments, and the same progress reports (every
// reference in order, with its hit or none), on one thread and on many, exact and with
// mismatches, for motifs taken from the abstracts and random ones; and the reports of a rare
// motif passed over at once where the index shows nothing to read.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bank/motif_index.h"
#include "base/ascii_fold.h"
#include "gtest/gtest.h"
#include "search/abstract_candidates.h"
#include "search/abstract_scan.h"
#include "search/engine_fixture.h"
#include "search/wildcard.h"

namespace velmorandet::testing {
namespace {

// The calls of a search, its hits written out among them.
class CallLog : public Recording<AbstractSearchProgress> {
 public:
  bool Found(const AbstractHit& hit) override {
    std::string call = Numbered('F', hit.reference);
    call += '@';
    call += std::to_string(hit.position);
    call += " \"";
    call += hit.text;
    call += "\" \"";
    call += hit.marks;
    call += '"';
    calls.push_back(call);
    return true;
  }
};

// Abstracts of words, among them the word table's, pieces of sequence in either case, digits,
// dashes and blanks: 3000 references, some without an abstract.
std::vector<SourceReference> MotifReferences() {
  const char* const words[] = {"the", "sequence", "of", "DNA", "protein", "nucleotide", "and",
                               "binding", "site", "gene", "is", "in", "a", "were", "found",
                               "(", ")", "-", "5'", "3'", "12", "bp"};
  std::mt19937 random(1994);
  std::vector<SourceReference> refs;
  for (int i = 0; i < 3000; ++i) {
    std::string abstract;
    if (random() % 7 != 0) {
      const int count = 3 + static_cast<int>(random() % 30);
      for (int w = 0; w < count; ++w) {
        if (!abstract.empty()) abstract += ' ';
        if (random() % 4 == 0) {
          const char* const bases = random() % 3 == 0 ? "acgt" : "ACGT";
          const int length = 3 + static_cast<int>(random() % 14);
          for (int b = 0; b < length; ++b) abstract += bases[random() % 4];
        } else {
          abstract += words[random() % std::size(words)];
        }
      }
    }
    const std::string number = std::to_string(i);
    refs.push_back(MakeReference(std::string("M").append(number), {"Author A."},
                                 std::string("Title ").append(number), "J. Mol. Biol. 1:1(1990)",
                                 {}, abstract));
  }
  return refs;
}

// Motifs: pieces of the abstracts (as they are, with a character changed, with a dash), random
// sequences and words.
std::vector<std::string> Motifs(const std::vector<SourceReference>& refs) {
  std::mt19937 random(23);
  std::vector<std::string> motifs = {"GATCGATC", "gatc", "ACGTACGT", "sequence of", "-ACGT",
                                     "A-G-T", "TTGACA", "the nucleotide sequence", "ZZZZZZ", "5'-"};
  while (motifs.size() < 80) {
    const std::string& abstract = refs[random() % refs.size()].abstract;
    if (abstract.size() < 12) continue;
    std::string motif = abstract.substr(random() % (abstract.size() - 11), 4 + random() % 8);
    if (random() % 3 == 0) motif[random() % motif.size()] = "ACGT-"[random() % 5];
    motifs.push_back(motif);
  }
  return motifs;
}

std::vector<std::string> Calls(const std::string& dir, const std::string& motif, bool mismatches,
                               int threads) {
  setenv("VELMORANDET_THREADS", std::to_string(threads).c_str(), 1);
  EngineBank bank(dir);
  CallLog log;
  SearchAbstracts(bank.bank, {.context = motif, .mismatches = mismatches}, log);
  unsetenv("VELMORANDET_THREADS");
  return log.calls;
}

// The hits ("F" calls) of a search worked out from the references' own abstracts: the first place
// of each abstract where the context stands (exact) or where the mismatch rule accepts it.
std::vector<std::string> HitsByTheRule(const std::vector<SourceReference>& refs,
                                       const std::string& motif, bool mismatches) {
  const std::string context = UpperAscii(motif);
  std::vector<std::string> hits;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const std::string& abstract = refs[i].abstract;
    const std::string folded = UpperAscii(abstract);
    std::string call = Numbered('F', static_cast<std::int64_t>(i + 2));
    if (!mismatches) {
      const std::size_t place = WildcardFindFolded(folded, context);
      if (place == std::string::npos) continue;
      hits.push_back(call.append("@").append(std::to_string(place + 1)).append(" \"\" \"\""));
      continue;
    }
    std::string marks;
    for (std::size_t at = 0; at < abstract.size(); ++at) {
      if (MatchWithMismatches(std::string_view(abstract).substr(at), context, 1, marks) == 0) continue;
      hits.push_back(call.append("@")
                         .append(std::to_string(at + 1))
                         .append(" \"")
                         .append(abstract.substr(at, context.size()))
                         .append("\" \"")
                         .append(marks)
                         .append("\""));
      break;
    }
  }
  return hits;
}

std::vector<std::string> HitsAmong(const std::vector<std::string>& calls) {
  std::vector<std::string> hits;
  for (const std::string& call : calls) {
    if (call[0] == 'F') hits.push_back(call);
  }
  return hits;
}

class AbstractIndexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    refs_ = new std::vector<SourceReference>(MotifReferences());
    indexed_ = new FixtureBank(*refs_);
    BuildOptions plain;
    plain.motif_index = false;
    plain_ = new FixtureBank(*refs_, plain);
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete indexed_;
    delete refs_;
  }
  static std::vector<SourceReference>* refs_;
  static FixtureBank* indexed_;
  static FixtureBank* plain_;
};
std::vector<SourceReference>* AbstractIndexTest::refs_ = nullptr;
FixtureBank* AbstractIndexTest::indexed_ = nullptr;
FixtureBank* AbstractIndexTest::plain_ = nullptr;

TEST_F(AbstractIndexTest, TheSameReportsWithAndWithoutTheIndexOnOneAndOnManyThreads) {
  for (const std::string& motif : Motifs(*refs_)) {
    for (const bool mismatches : {false, true}) {
      SCOPED_TRACE(std::string(1, '"').append(motif).append(mismatches ? "\" with mismatches" : "\""));
      const std::vector<std::string> expected = Calls(plain_->dir(), motif, mismatches, 1);
      ASSERT_EQ(HitsAmong(expected), HitsByTheRule(*refs_, motif, mismatches));
      ASSERT_EQ(Calls(indexed_->dir(), motif, mismatches, 1), expected);
      ASSERT_EQ(Calls(indexed_->dir(), motif, mismatches, 8), expected);
      ASSERT_EQ(Calls(plain_->dir(), motif, mismatches, 8), expected);
    }
  }
}

TEST(AbstractIndexFixtureTest, TheEngineFixtureBankGivesTheSameReportsWithTheIndex) {
  const FixtureBank indexed(MixedCaseReferences());
  BuildOptions without;
  without.motif_index = false;
  const FixtureBank plain(MixedCaseReferences(), without);
  for (const char* motif : {"GATC", "THE GATC MOTIF", "the enzyme", "a-c", "-bc is", "SEQUENCE G-TC",
                            "gttcx", "Gatc again."}) {
    for (const bool mismatches : {false, true}) {
      SCOPED_TRACE(std::string(motif).append(mismatches ? " with mismatches" : ""));
      EXPECT_EQ(Calls(indexed.dir(), motif, mismatches, 3), Calls(plain.dir(), motif, mismatches, 1));
    }
  }
}

// Counts what the index lets a search pass over.
class PassCounter : public AbstractSearchProgress {
 public:
  bool Pass(std::int64_t first, std::int64_t end) override {
    passed += end - first;
    return true;
  }
  bool Found(const AbstractHit&) override {
    ++hits;
    return true;
  }
  std::int64_t passed = 0;
  int hits = 0;
};

TEST_F(AbstractIndexTest, AMotifOfFewBlocksIsReadThereOnly) {
  // A sequence that only reference 1002's abstract holds.
  std::vector<SourceReference> refs = *refs_;
  refs[1000].abstract += " GGGTTTCCCAAAGGG";
  const FixtureBank indexed(refs);
  EngineBank bank(indexed.dir());
  PassCounter counter;
  SearchAbstracts(bank.bank, {.context = "GGGTTTCCCAAAGGG"}, counter);
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(counter.passed, 3000 - 16);  // all but the block of 16 references that holds it
}

TEST(MotifAlternativesTest, AnExactContextNeedsEveryGramOfItsPieces) {
  const auto grams = [](std::string_view text) { return MotifGramsOf(text); };
  const auto alternatives = [](std::string context) {
    return MotifAlternativesOf({.context = std::move(context)});
  };
  const auto sorted = [](std::vector<MotifGram> list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
  };
  EXPECT_EQ(alternatives("GATCGATC"), MotifAlternatives{sorted(grams("GATCGATC"))});
  // "-" after the first character stands for any character: the pieces around it.
  std::vector<MotifGram> pieces = grams("GATCG");
  const std::vector<MotifGram> after = grams("TCGAT");
  pieces.insert(pieces.end(), after.begin(), after.end());
  EXPECT_EQ(alternatives("GATCG-TCGAT"), MotifAlternatives{sorted(pieces)});
  EXPECT_EQ(alternatives("-GATC"), MotifAlternatives{sorted(grams("-GATC"))});  // a literal dash
  EXPECT_EQ(alternatives("gatcgatc"), alternatives("GATCGATC"));
  // Pieces of fewer than five characters give nothing to look up: every reference is read.
  EXPECT_EQ(alternatives("GATC"), std::nullopt);
  EXPECT_EQ(alternatives("GATCG-TCG"), MotifAlternatives{sorted(grams("GATCG"))});
  EXPECT_EQ(alternatives("GA TC GA"), std::nullopt);
  EXPECT_EQ(alternatives(""), std::nullopt);
}

TEST(MotifAlternativesTest, WithMismatchesThePartsAreTooShortForTheIndex) {
  // Up to 30 per cent of the characters may differ, so the pigeonhole rule cuts a context of L
  // characters into about 0.3 L + 1 parts: never five characters each.
  for (std::size_t length = 1; length <= 80; ++length) {
    EXPECT_EQ(MotifAlternativesOf({.context = std::string(length, 'G'), .mismatches = true}),
              std::nullopt)
        << length;
  }
}

}  // namespace
}  // namespace velmorandet::testing
