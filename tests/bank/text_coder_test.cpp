#include "bank/text_coder.h"

#include <string>
#include <vector>

#include "bank/field_kind.h"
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
