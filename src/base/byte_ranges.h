// Checks of a text's bytes eight at a time, for the scans of whole inputs and abstracts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmorandet {

// True when every byte of text lies in [low, high]; high must be below 0x80.
inline bool AllBytesWithin(std::string_view text, unsigned char low, unsigned char high) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    const std::uint64_t below = (x - kOnes * low) & ~x & kHighBits;
    const std::uint64_t above = ((x + kOnes * (127 - high)) | x) & kHighBits;
    if ((below | above) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < low || byte > high) return false;
  }
  return true;
}

}  // namespace velmorandet
