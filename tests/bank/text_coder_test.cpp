#include "bank/text_coder.h"

#include <random>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "bank/word_tables.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using Code = std::vector<unsigned char>;

Code Encoded(FieldKind kind, std::string_view text) {
  std::string code;
  EXPECT_EQ(WordCoder(kind).Append(text, code, kMaxCodeLength), text.size());
  return Code(code.begin(), code.end());
}

TEST(WordCoderTest, TakesTheLongestTableEntryAtEveryPosition) {
  struct Case {
    FieldKind kind;
    std::string text;
    Code code;
  };
  const std::vector<Case> cases = {
      {kAbstracts, "database", {143}},                   // not "data" (144) and "base"
      {kAbstracts, "datum", {'d', 'a', 't', 'u', 'm'}},
      {kAbstracts, "the sequence and the DNA", {'t', 'h', 'e', ' ', 175, 192, 244}},
      {kTitles, "(In) vivo", {245, ' ', 'v', 'i', 'v', 'o'}},  // the title table's extra entry
      {kAbstracts, "(In)", {'(', 'I', 'n', ')'}},
      {kAuthors, "Smith J.A., Jones B.",
       {'S', 'm', 'i', 't', 'h', 140, 157, 131, 'J', 'o', 'n', 'e', 's', 133}},
      {kIndexNames, "SMIT9001", {'S', 'M', 'I', 'T', 147}},  // "9001" before "90"
      {kIndexNames, "KAY9105", {'K', 'A', 'Y', 178, 191}},  // "91", "05"
      {kJournalReferences, "J. Mol.(1990)", {251, 248, 145}},
      {kKeywords, "DNA-binding", {127, 'b', 'i', 'n', 'd', 'i', 'n', 'g'}},
      {kKeywords, "anti-DNA", {'a', 'n', 't', 'i', 128}},
      {kCcField, "DNA sequence", {'D', 'N', 'A', ' ', 's', 'e', 'q', 'u', 'e', 'n', 'c', 'e'}},
      {kTitles, "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(c.kind, c.text), c.code) << "kind " << c.kind << " \"" << c.text << '"';
  }
}

TEST(WordCoderTest, StopsBeforeTheCodeWouldPassItsLimit) {
  std::string code = "xy";
  EXPECT_EQ(WordCoder(kAbstracts).Append("abcdef", code, 3), 3u);
  EXPECT_EQ(code, "xyabc");
  code.clear();
  // One code byte may stand for many characters: "sequence" is one byte.
  EXPECT_EQ(WordCoder(kAbstracts).Append("sequence sequence", code, 2), 9u);
  EXPECT_EQ(code, std::string("\xAF "));
}

// The coder by its definition: at every place the longest table entry that matches there (the
// first of the table among equal ones), else the byte itself; stopped before max_code.
std::size_t ReferenceCode(FieldKind kind, std::string_view text, std::string& code,
                          std::size_t max_code) {
  const std::vector<std::string_view>& words = WordTable(kind);
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < text.size() && written < max_code) {
    std::size_t best = words.size();
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (!words[w].empty() && text.substr(i).starts_with(words[w]) &&
          (best == words.size() || words[w].size() > words[best].size())) {
        best = w;
      }
    }
    code.push_back(best == words.size() ? text[i] : static_cast<char>(127 + best));
    i += best == words.size() ? 1 : words[best].size();
    ++written;
  }
  return i;
}

// Texts made of the table's words, pieces of them, blanks and other bytes, near the ends of the
// text too, each coded whole and with limits.
TEST(WordCoderTest, AgreesWithTheDefinitionOnRandomTexts) {
  std::mt19937 random(1994);
  for (const FieldKind kind : {kAbstracts, kIndexNames, kTitles, kCcField, kJournalReferences,
                               kAuthors, kKeywords}) {
    const WordCoder coder(kind);
    const std::vector<std::string_view>& words = WordTable(kind);
    for (int trial = 0; trial < 300; ++trial) {
      std::string text;
      const std::size_t pieces = random() % 40;
      for (std::size_t p = 0; p < pieces; ++p) {
        if (!words.empty() && random() % 2 == 0) {
          const std::string_view word = words[random() % words.size()];
          text += word.substr(random() % 3 == 0 ? random() % word.size() : 0);
        } else {
          const std::size_t run = 1 + random() % 20;
          for (std::size_t k = 0; k < run; ++k) text.push_back(static_cast<char>(1 + random() % 126));
        }
      }
      for (const std::size_t max_code : {kMaxCodeLength, text.size() / 2 + 1, std::size_t{3}}) {
        std::string expected = "prefix", actual = "prefix";
        const std::size_t expected_taken = ReferenceCode(kind, text, expected, max_code);
        ASSERT_EQ(coder.Append(text, actual, max_code), expected_taken) << text;
        ASSERT_EQ(actual, expected) << "kind " << kind << " limit " << max_code << " text " << text;
      }
    }
  }
}

TEST(StorableTextTest, OnlyBytesOneTo126And254) {
  EXPECT_TRUE(StorableText(""));
  EXPECT_TRUE(StorableText("Plain ASCII ~"));
  EXPECT_TRUE(StorableText("\x01\xFE"));
  EXPECT_FALSE(StorableText(std::string("a\0b", 3)));
  EXPECT_FALSE(StorableText("\x7F"));
  EXPECT_FALSE(StorableText("caf\xC3\xA9"));
  EXPECT_FALSE(StorableText("\xFF"));
}

TEST(JournalNameOfTest, TheTextBeforeTheFirstWordThatStartsWithADigit) {
  struct Case {
    std::string reference;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"FEBS Lett. 246:39-43(1989)", "FEBS Lett."},
      {"Infect. Immun. 77 (4), 1532-1542 (2009)", "Infect. Immun."},
      {"Acta Neurochir (Wien) 153:1625-31(2011)", "Acta Neurochir (Wien)"},
      {"Gene 87(1):11-19(1990)", "Gene"},
      {"Nature (1990)", "Nature"},                      // "(" and a digit
      {"(In) Methods Vol. 2, Kay B. Ed., pp.1-9, Press, Oxford (1988)", "(In) Methods Vol."},
      {"Unpublished observations", ""},                 // no volume
      {"123:4-5(1990)", ""},                            // no name before it
      {std::string(201, 'N') + " 1:2(1990)", ""},       // longer than a journal name may be
      {std::string(200, 'N') + " 1:2(1990)", std::string(200, 'N')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JournalNameOf(c.reference), c.name) << c.reference;
  }
}

}  // namespace
}  // namespace velmorandet
