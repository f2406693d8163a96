// The search in code bytes: the piece chosen is one no table entry can overlap, and a text whose
// decoding holds the context is never passed over: random texts of the tables' words, coded as
// the builder codes them, against contexts taken from them and changed, with "-" as a wildcard
// and as a plain character; escapes and 0 bytes always lead to decoding.
#include "bank/coded_piece.h"

#include <random>
#include <string>
#include <vector>

#include "bank/text_coder.h"
#include "bank/word_tables.h"
#include "base/ascii_fold.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(CodedPieceTest, ThePieceIsWhatNoEntryCanOverlap) {
  struct Case {
    FieldKind kind;
    const char* context;
    bool wildcard;
    const char* piece;  // "" when none is usable
  };
  const Case cases[] = {
      // "DNA" is a title entry: of "Z-DNA" only "Z-" is sure to be plain bytes.
      {kTitles, "Z-DNA", false, "Z-"},
      // A motif, but for its ends: an entry may end in "g" ("using") or begin with "c" ("coding").
      {kAbstracts, "GGGTTTCCC", true, "GGTTTCC"},
      // Every character may be an entry's: " the ", "nucleotide", "sequence".
      {kAbstracts, "THE NUCLEOTIDE SEQUENCE", true, ""},
      // A wildcard is no part of a piece (nor is what an entry over it may cover, "that").
      {kAbstracts, "GGG-TTTTT", true, "TTTT"},
      {kCcField, "ANYTHING", true, "ANYTHING"},  // the cc field has no table
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodedPiece::ForContext(c.kind, c.context, c.wildcard).piece(), c.piece) << c.context;
  }
}

TEST(CodedPieceTest, EscapesAndZeroBytesAlwaysNeedDecoding) {
  const CodedPiece piece = CodedPiece::ForContext(kAbstracts, "GGGTTTCCC", true);
  ASSERT_TRUE(piece.usable());
  EXPECT_FALSE(piece.MayHold("no such motif here, not in a long text of thirty bytes and more"));
  EXPECT_TRUE(piece.MayHold("a gggtttccc in lower case"));
  EXPECT_TRUE(piece.MayHold(std::string("a journal \xFF\x00\x02 named", 19)));
  EXPECT_TRUE(piece.MayHold(std::string("GGGTTT\0CCC", 10)));
  EXPECT_TRUE(piece.MayHold(std::string(40, 'x') + std::string(1, '\0')));
  EXPECT_FALSE(piece.MayHold(""));
}

// Whether folded holds context, a "-" after its first character standing for any character.
bool HoldsWithWildcards(std::string_view folded, std::string_view context) {
  for (std::size_t at = 0; at + context.size() <= folded.size(); ++at) {
    bool equal = true;
    for (std::size_t i = 0; i < context.size() && equal; ++i) {
      equal = (i > 0 && context[i] == '-') || folded[at + i] == context[i];
    }
    if (equal) return true;
  }
  return false;
}

// Texts of the table's words (in any case), sequences and other characters.
std::string RandomText(std::mt19937& random, FieldKind kind) {
  const std::vector<std::string_view>& words = WordTable(kind);
  std::string text;
  const int pieces = 1 + static_cast<int>(random() % 30);
  for (int p = 0; p < pieces; ++p) {
    const int what = static_cast<int>(random() % 4);
    if (what == 0 && !words.empty()) {
      std::string word(words[random() % words.size()]);
      if (random() % 3 == 0) word = UpperAscii(word);
      text += word;
    } else if (what == 1) {
      for (int b = 3 + static_cast<int>(random() % 10); b > 0; --b) text += "ACGTacgt-"[random() % 9];
    } else {
      text += static_cast<char>(32 + random() % 95);
    }
  }
  return text;
}

TEST(CodedPieceTest, NoTextHoldingTheContextIsPassedOver) {
  std::mt19937 random(1994);
  for (const FieldKind kind : {kAbstracts, kTitles, kAuthors, kKeywords, kJournalReferences}) {
    const WordCoder coder(kind);
    for (int trial = 0; trial < 3000; ++trial) {
      const std::string text = RandomText(random, kind);
      const std::string folded = UpperAscii(text);
      std::string context = folded.substr(random() % folded.size(), 2 + random() % 10);
      if (random() % 4 == 0) context[random() % context.size()] = '-';
      for (const bool wildcard : {false, true}) {
        const bool holds = wildcard ? HoldsWithWildcards(folded, context)
                                    : folded.find(context) != std::string::npos;
        if (!holds) continue;
        std::string code;
        coder.Append(text, code, kMaxCodeLength);
        const CodedPiece piece = CodedPiece::ForContext(kind, context, wildcard);
        ASSERT_TRUE(piece.MayHold(code)) << "kind " << kind << " context \"" << context
                                         << "\" piece \"" << piece.piece() << "\" text \"" << text << '"';
      }
    }
  }
}

}  // namespace
}  // namespace velmorandet
