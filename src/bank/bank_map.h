// The bank map: one cell (character, attribute) per ReferenceNumber, 900 cells a page. Cell j of
// page p stands for reference 900 * p + j + 1; its character is the first character of the
// reference's index name, or '-' where there is none; the attribute is always 3.
#pragma once

#include <cstdint>

#include "bank/bank.h"

namespace velmorandet {

inline constexpr std::uint8_t kMapCellAttribute = 3;

// (ReferenceBound - 1) / 900, rounded up.
int MapPageCountFor(std::int32_t reference_bound);

// The map character of reference r: file sets 0 and 2 of kind 10 must be open; index_end is the
// EndRecord of ind0.ban.
std::uint8_t BankMapCharacter(Bank& bank, std::int32_t r, std::int32_t reference_bound,
                              std::int32_t index_end);

}  // namespace velmorandet
