#include "base/byte_ranges.h"

#include <string>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

// Every byte value at every position of texts that fill whole words and a tail, against the
// plain byte loop, for the ranges the builder checks.
TEST(AllBytesWithinTest, AgreesWithTheByteLoopForEveryByteAtEveryPosition) {
  const std::pair<unsigned char, unsigned char> ranges[] = {{1, 126}, {0x20, 0x7e}, {0, 127}};
  for (const auto& [low, high] : ranges) {
    for (const std::size_t length : {1u, 7u, 8u, 9u, 19u}) {
      for (std::size_t at = 0; at < length; ++at) {
        for (int value = 0; value < 256; ++value) {
          std::string text(length, 'a');
          text[at] = static_cast<char>(value);
          const bool expected = value >= low && value <= high;
          ASSERT_EQ(AllBytesWithin(text, low, high), expected)
              << "range " << int{low} << ".." << int{high} << " byte " << value << " at " << at
              << " of " << length;
        }
      }
    }
  }
  EXPECT_TRUE(AllBytesWithin("", 1, 126));
}

}  // namespace
}  // namespace velmorandet
