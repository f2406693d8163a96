#include <string>
#include <vector>

#include "base/ascii_fold.h"
#include "base/text_util.h"
#include "base/utf8.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

// The fold changes a..z only: the bytes next to the letters and those from 128 on stay.
TEST(AsciiFoldTest, OnlyTheLettersChangeCase) {
  const std::string edges =
      "@AZ[`az{\x7f\x80\xe1\xff"
      "09-";
  EXPECT_EQ(UpperAscii(edges),
            "@AZ[`AZ{\x7f\x80\xe1\xff"
            "09-");
  EXPECT_EQ(LowerAscii(edges),
            "@az[`az{\x7f\x80\xe1\xff"
            "09-");
  std::string in_place = edges;
  ToUpperAscii(in_place);
  EXPECT_EQ(in_place, UpperAscii(edges));
  EXPECT_TRUE(SameLetter('q', 'Q'));
  EXPECT_FALSE(SameLetter('`', '@'));
  EXPECT_EQ(FoldByte(0xE1), 0xE1);
}

TEST(Utf8Test, EachCodePointTakesTheBytesOfItsRange) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {U'\x7F', "\x7F"},
      {U'\x80', "\xC2\x80"},
      {U'\x7FF', "\xDF\xBF"},
      {U'\x800', "\xE0\xA0\x80"},
      {U'\x2591', "\xE2\x96\x91"},  // the light shade of the progress maps
      {U'\xFFFF', "\xEF\xBF\xBF"},
      {U'\x10000', "\xF0\x90\x80\x80"},
      {U'\x10FFFF', "\xF4\x8F\xBF\xBF"},
      {static_cast<char32_t>(0x110000), ""},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendUtf8(c.code_point, out);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.code_point);
  }
}

TEST(ControlBytesTest, WhiteSpaceBecomesABlankTheOtherControlsAQuestionMark) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::string one(1, c);
    const bool control = byte < 32 || byte == 127;
    const char expected = !control ? c : (byte >= 9 && byte <= 13) ? ' ' : '?';
    EXPECT_EQ(HasControlBytes(one), control) << byte;
    EXPECT_EQ(WithoutControlBytes(one), std::string(1, expected)) << byte;
  }
  EXPECT_EQ(WithoutControlBytes("a\x1b[1mb\r\n"), "a?[1mb  ");
}

TEST(Utf8Test, DecodingRefusesWhatIsNotUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC0\xAF", false},          // an overlong form
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x82", false},          // cut off
      {"\x80", false},              // a continuation byte alone
  };
  for (const Case& c : cases) {
    std::size_t at = 0;
    char32_t ignored = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, &at, &ignored), c.valid) << c.bytes;
  }
}

TEST(NormalizeSpaceTest, RunsOfWhiteSpaceAndControlsAreOneBlank) {
  EXPECT_EQ(NormalizeSpace("\t Bladder\tcancer\r\n  in   the\nUS.\x7F\x01  "),
            "Bladder cancer in the US.");
  EXPECT_EQ(NormalizeSpace(" \t\n"), "");
  EXPECT_EQ(NormalizeSpace("M\xC3\xBCller"), "M\xC3\xBCller");  // bytes from 128 on stay
}

}  // namespace
}  // namespace velmorandet
