#include <string>

#include "base/ascii_fold.h"
#include "base/utf8.h"
#include "gtest/gtest.h"

namespace velmorandet {
namespace {

// The fold changes a..z only: the bytes next to the letters and those from 128 on stay.
TEST(AsciiFoldTest, OnlyTheLettersChangeCase) {
  const std::string edges = "@AZ[`az{\x7f\x80\xe1\xff" "09-";
  EXPECT_EQ(UpperAscii(edges), "@AZ[`AZ{\x7f\x80\xe1\xff" "09-");
  EXPECT_EQ(LowerAscii(edges), "@az[`az{\x7f\x80\xe1\xff" "09-");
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

}  // namespace
}  // namespace velmorandet
