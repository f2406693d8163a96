/*
 * Runs AsciiTransliterator over UTF-8 samples, first against a table of exact results and counts,
 * then on mixed scripts where only the range of the output bytes matters. One transliterator
 * serves the whole table, so a result must not depend on the text converted before it.
 */
#include "mkbank/transliterate.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(AsciiTransliteratorTest, GivesTheAsciiFormAndCountsWhatHasNone) {
  struct Case {
    std::string utf8;
    std::string ascii;
    int unmapped;
  };
  // The count goes by character, not by byte: the three bytes of U+2603 give one question mark and
  // a count of 1. A blank put in place of a tab does not count.
  const std::vector<Case> cases = {
      {"plain ASCII", "plain ASCII", 0},
      {"tab\there", "tab here", 0},                          // control characters become blanks
      {"M\xC3\xBCller", "Muller", 0},                        // Müller
      {"na\xC3\xAFve caf\xC3\xA9", "naive cafe", 0},         // naïve café
      {"\xC3\x85str\xC3\xB6m", "Astrom", 0},                 // Åström
      {"\xCE\xB1-helix", "alpha-helix", 0},                  // α
      {"\xCE\xB2\xCE\xB3\xCE\xB4", "betagammadelta", 0},     // βγδ
      {"\xCE\xA9 and \xC2\xB5m", "Omega and mum", 0},        // Ω, the micro sign
      {"snow \xE2\x98\x83", "snow ?", 1},                    // U+2603 has no ASCII form
      {"bad \xFF byte", "bad ? byte", 1},                    // invalid UTF-8
  };
  AsciiTransliterator transliterator;
  for (const Case& c : cases) {
    int unmapped = 0;
    EXPECT_EQ(transliterator.ToAscii(c.utf8, &unmapped), c.ascii) << c.utf8;
    EXPECT_EQ(unmapped, c.unmapped) << c.utf8;
  }
}

TEST(AsciiTransliteratorTest, OutputHoldsOnlyPrintableAscii) {
  AsciiTransliterator transliterator;
  int unmapped = 0;
  const std::string text = transliterator.ToAscii(
      "\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\x94 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \x01",
      &unmapped);  // Chinese, an em dash, Cyrillic, a control byte
  // An empty result would pass the loop below without a single check.
  ASSERT_FALSE(text.empty());
  for (const char c : text) {
    EXPECT_GE(static_cast<unsigned char>(c), 32) << text;
    EXPECT_LE(static_cast<unsigned char>(c), 126) << text;
  }
}

}  // namespace
}  // namespace velmorandet
