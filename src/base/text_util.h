// Small text helpers of every layer: decimal numbers as C reads them, printf into a string (the
// letter case is base/ascii_fold.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorandet {

// Reads a decimal number as C's "%ld" does: leading white space skipped, an optional sign, the
// digits; the rest ignored. False when there is no number or it does not fit 32 bits.
bool ParseLong(std::string_view text, std::int32_t* value);
// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velmorandet
