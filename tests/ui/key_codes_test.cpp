#include "ui/key_codes.h"

#include <string>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

// The keys of a US PC keyboard that give printable characters: the characters of each key
// unshifted and shifted, and its scan code.
struct PcKey {
  const char* characters;
  std::uint8_t scan_code;
};

constexpr PcKey kPrintableKeys[] = {
    {"`~", 0x29},  {"1!", 0x02},  {"2@", 0x03},  {"3#", 0x04},  {"4$", 0x05},  {"5%", 0x06},
    {"6^", 0x07},  {"7&", 0x08},  {"8*", 0x09},  {"9(", 0x0A},  {"0)", 0x0B},  {"-_", 0x0C},
    {"=+", 0x0D},  {"qQ", 0x10},  {"wW", 0x11},  {"eE", 0x12},  {"rR", 0x13},  {"tT", 0x14},
    {"yY", 0x15},  {"uU", 0x16},  {"iI", 0x17},  {"oO", 0x18},  {"pP", 0x19},  {"[{", 0x1A},
    {"]}", 0x1B},  {"aA", 0x1E},  {"sS", 0x1F},  {"dD", 0x20},  {"fF", 0x21},  {"gG", 0x22},
    {"hH", 0x23},  {"jJ", 0x24},  {"kK", 0x25},  {"lL", 0x26},  {";:", 0x27},  {"'\"", 0x28},
    {"\\|", 0x2B}, {"zZ", 0x2C},  {"xX", 0x2D},  {"cC", 0x2E},  {"vV", 0x2F},  {"bB", 0x30},
    {"nN", 0x31},  {"mM", 0x32},  {",<", 0x33},  {".>", 0x34},  {"/?", 0x35},  {" ", 0x39},
};

TEST(KeyForCharTest, EveryPrintableCharacterHasTheScanCodeOfItsKey) {
  std::string covered;
  for (const PcKey& key : kPrintableKeys) {
    for (const char* c = key.characters; *c != '\0'; ++c) {
      SCOPED_TRACE(std::string("character '") + *c + "'");
      const KeyCode expected = static_cast<KeyCode>(key.scan_code << 8 | std::uint8_t(*c));
      EXPECT_EQ(KeyForChar(*c), expected);
      EXPECT_EQ(KeyChar(KeyForChar(*c)), std::uint8_t(*c));
      covered += *c;
    }
  }
  // The table above is the whole printable range 32..126, each character once.
  ASSERT_EQ(covered.size(), 95u);
  for (int c = 32; c <= 126; ++c) EXPECT_NE(covered.find(char(c)), std::string::npos) << c;
}

}  // namespace
}  // namespace velmorandet
