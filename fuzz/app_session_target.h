// The whole program over a mutated bank, driven by a fuzzed script of keys, typed characters,
// clicks and idle periods on the virtual terminal (fake clock, silent speaker, no shell). The
// input is a 16-bit little-endian script length, the script, then a bank image (bank_image.h).
// Script bytes: below 0x80 a key of a fixed table; 0x80..0xBF a typed character; 0xC0..0xEF a
// click (the next two bytes give the cell; the low two bits the buttons) followed by a release;
// 0xF0..0xFF an idle period. After the script the program must find its way back to QUIT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorandet::fuzz {

int RunAppSession(const std::uint8_t* data, std::size_t size);
// An input of the target from its parts.
std::string AppSessionInput(std::string_view script, std::string_view image);

}  // namespace velmorandet::fuzz
