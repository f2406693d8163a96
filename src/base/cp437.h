// Code page 437: the Unicode code point of each of the 256 character bytes of the console.
#pragma once

#include <cstdint>
#include <string>

namespace velmorandet {

char32_t Cp437ToUnicode(std::uint8_t ch);
// Appends the UTF-8 form of the glyph of ch.
void AppendCp437AsUtf8(std::uint8_t ch, std::string& out);

}  // namespace velmorandet
