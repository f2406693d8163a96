// Small text helpers of every layer: decimal numbers as C reads them, printf into a string, the
// control bytes of a text made harmless, its white space made single blanks (the letter case is
// base/ascii_fold.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorandet {

// Reads a decimal number as C's "%ld" does: leading white space skipped, an optional sign, the
// digits; the rest ignored. False when there is no number or it does not fit 32 bits.
[[nodiscard]] bool ParseLong(std::string_view text, std::int32_t* value);
// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether text holds a C0 control byte (0 to 31) or DEL (127).
bool HasControlBytes(std::string_view text);
// text as a text output writes it: a tab, line feed, vertical tab, form feed or carriage return
// becomes a blank, every other C0 control byte and DEL a '?', so that no byte of a bank ever
// acts on a terminal or breaks a line; every other byte stays.
std::string WithoutControlBytes(std::string_view text);

// One blank for every run of white space or control bytes (DEL included), none at the ends.
std::string NormalizeSpace(std::string_view text);

}  // namespace velmorandet
