// UTF-8: the encoding of every text the system hands to a terminal or a file outside the bank
// (a bank itself holds single bytes: ASCII, and code page 437 on the screen).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmorandet {

// Appends the UTF-8 form of code point c (1 to 4 bytes); a value past U+10FFFF appends nothing.
inline void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The code point of the UTF-8 sequence at text[*at], *at moved past it; false (c U+FFFD, *at moved
// by one byte) when the bytes there are not valid UTF-8: an overlong form, a surrogate, a code
// point past U+10FFFF, a sequence cut off or a byte that starts none.
inline bool DecodeUtf8(std::string_view text, std::size_t* at, char32_t* c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[*at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    *c = lead;
    ++*at;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  }
  bool valid = length != 0 && *at + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) {
    valid = (byte(k) & 0xC0) == 0x80;
    value = value << 6 | (byte(k) & 0x3F);
  }
  valid = valid && value >= least && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  *at += valid ? length : 1;
  *c = valid ? value : 0xFFFD;
  return valid;
}

}  // namespace velmorandet
