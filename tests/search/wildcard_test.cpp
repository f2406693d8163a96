#include "search/wildcard.h"

#include <string_view>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

struct WildcardCase {
  std::string_view text, pattern;
  std::size_t place;
};

TEST(WildcardFindTest, FindsTheFirstPlaceWhereThePatternMatches) {
  const WildcardCase cases[] = {
      {"ABC", "A-C", 0},
      {"XXAXC", "A-C", 2},
      {"AC", "A-C", kNone},          // "-" needs a character
      {"ABAC", "AC", 2},
      {"ABC", "AC", kNone},
      {"XAB", "AB-", kNone},         // the end of the text does not match "-"
      {"XABZ", "AB-", 1},
      {"ABC", "-BC", kNone},         // the first character is compared literally
      {"X-BC", "-BC", 1},
      {"AAAB", "AAB", 1},            // the scan resumes one character after a failed place
      {"A--B", "A--B", 0},
      {"AXYB", "A--B", 0},
      {"abc", "ABC", 0},             // letters a to z match in either case
      {"XaBc", "A-C", 1},
      {"\xE4" "BC", "\xC4" "BC", kNone},  // bytes from 128 on compare exactly
      {"a-c", "A-C", 0},
      {"ABC", "", kNone},            // an empty pattern matches nowhere
      {"", "A", kNone},
      {"ABCABD", "AB-", 0},
      {"ZZABD", "A-D", 2},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(WildcardFind(c.text, c.pattern), c.place)
        << "text \"" << c.text << "\", pattern \"" << c.pattern << "\"";
  }
}

}  // namespace
}  // namespace velmorandet
