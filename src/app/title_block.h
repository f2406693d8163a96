// The title block of start-up: 21 lines of 74 columns on the light-shade character (code page 437
// byte 0xB0), with the product name VELMORANDET in large letters made of blank cells (lines 7 to
// 15) and the source box "derived from" at lines 16 to 18.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace velmorandet {

inline constexpr int kTitleLines = 21;
inline constexpr int kTitleColumns = 74;
inline constexpr std::uint8_t kShade = 0xB0;

// The lines as code page 437 bytes, each exactly kTitleColumns long.
std::array<std::string, kTitleLines> TitleBlockLines();

// Prints the block into the top window from its cursor, lines separated by "\n\r".
void PrintTitleBlock(Ui& ui);

}  // namespace velmorandet
