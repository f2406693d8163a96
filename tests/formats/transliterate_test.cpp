// The character table: every kind of space a blank, zero-width and format characters gone,
// symbols in their usual ASCII spelling, letters without their accents, '?' only for what has
// no ASCII form.
#include "formats/transliterate.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(AsciiTransliteratorTest, GivesTheAsciiFormAndCountsWhatHasNone) {
  struct Case {
    std::string utf8;
    std::string ascii;
    int transliterated;
    int dropped;
  };
  const std::vector<Case> cases = {
      {"plain ASCII", "plain ASCII", 0, 0},
      {"tab\there\x01", "tab here ", 0, 0},              // control characters: blanks
      {"M\xC3\xBCller", "Muller", 1, 0},                 // Müller
      {"na\xC3\xAFve caf\xC3\xA9", "naive cafe", 2, 0},  // naïve café
      {"\xC3\x85str\xC3\xB6m", "Astrom", 2, 0},          // Åström
      {"Stra\xC3\x9F"
       "e \xC3\x98re \xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "Strasse Ore Lodz", 5, 0},
      {"\xCE\xB1-helix", "alpha-helix", 1, 0},               // α
      {"\xCE\xB2\xCE\xB3\xCE\xB4", "betagammadelta", 3, 0},  // βγδ
      {"\xCE\xA9 and 5 \xC2\xB5m", "Omega and 5 um", 2, 0},  // Ω, the micro sign
      {"10\xE2\x80\xAF"
       "mM",
       "10 mM", 1, 0},  // U+202F narrow no-break space
      {"a\xC2\xA0"
       "b\xE2\x80\x89"
       "c\xE3\x80\x80"
       "d",
       "a b c d", 3, 0},  // no-break, thin, ideographic
      {"zero\xE2\x80\x8Bwidth\xE2\x80\x8D\xEF\xBB\xBF"
       "x",
       "zerowidthx", 3, 0},  // U+200B, ZWJ, BOM
      {"soft\xC2\xAD"
       "hyphen",
       "softhyphen", 1, 0},
      {"e\xCC\x81", "e", 1, 0},                                // a combining accent
      {"Velcro\xE2\x84\xA2", "Velcro(TM)", 1, 0},              // ™
      {"5 \xC2\xB1 1, 2 \xC3\x97 3", "5 +/- 1, 2 x 3", 2, 0},  // ±, ×
      {"37 \xC2\xB0"
       "C, \xE2\x89\xA4 5, \xE2\x89\xA5 6",
       "37 degC, <= 5, >= 6", 3, 0},
      {"A\xE2\x80\x93"
       "B\xE2\x80\x94"
       "C \xE2\x88\x92"
       "1",
       "A-B--C -1", 3, 0},  // en, em dash, minus
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99",
       "\"quoted\" 'it's'", 5, 0},
      {"\xC2\xBD", " 1/2", 1, 0},                      // ½
      {"H\xE2\x82\x82O, x\xC2\xB2", "H2O, x2", 2, 0},  // sub- and superscripts
      {"\xEF\xAC\x81"
       "ne \xEF\xBC\xA1",
       "fine A", 2, 0},  // the fi ligature, a full-width A
      {"\xE2\x80\xA6 \xE2\x86\x92 \xE2\x80\xA2", "... -> *", 3, 0},
      {"\xE2\x99\x80 \xE2\x99\x82", "female male", 2, 0},
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "Moskva", 6, 0},  // Москва
      {"snow \xE2\x98\x83", "snow ?", 0, 1},  // U+2603 has no ASCII form
      {"bad \xFF byte", "bad ? byte", 0, 1},  // invalid UTF-8
  };
  AsciiTransliterator transliterator;
  for (const Case& c : cases) {
    TextCounts counts;
    EXPECT_EQ(transliterator.ToAscii(c.utf8, &counts), c.ascii) << c.utf8;
    EXPECT_EQ(counts.transliterated, c.transliterated) << c.utf8;
    EXPECT_EQ(counts.dropped, c.dropped) << c.utf8;
  }
}

TEST(AsciiTransliteratorTest, OutputHoldsOnlyPrintableAscii) {
  AsciiTransliterator transliterator;
  TextCounts counts;
  const std::string text = transliterator.ToAscii(
      "\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\x94 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \x01"
      "\xF0\x9F\x98\x80 \xE2\x80\xAE\xC2\x85",
      &counts);  // Chinese, an em dash, Cyrillic, a control byte, an emoji, bidi, C1
  ASSERT_FALSE(text.empty());
  for (const char c : text) {
    EXPECT_GE(static_cast<unsigned char>(c), 32) << text;
    EXPECT_LE(static_cast<unsigned char>(c), 126) << text;
  }
}

}  // namespace
}  // namespace velmorandet
