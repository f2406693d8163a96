// Small text helpers shared by the screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorandet {

// Reads a decimal number as C's "%ld" does: leading white space skipped, an optional sign, the
// digits; the rest ignored. False when there is no number or it does not fit 32 bits.
bool ParseLong(std::string_view text, std::int32_t* value);
// a..z to A..Z, nothing else changes.
void ToUpperAscii(std::string& text);
std::string UpperAscii(std::string_view text);
// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velmorandet
