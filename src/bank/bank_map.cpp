#include "bank/bank_map.h"

#include <string>

#include "bank/record_access.h"
#include "bank/text_expansion.h"

namespace velmorandet {

int MapPageCountFor(std::int32_t reference_bound) {
  const std::int64_t references = static_cast<std::int64_t>(reference_bound) - 1;
  if (references <= 0) return 0;
  return static_cast<int>((references + kMapPageCells - 1) / kMapPageCells);
}

std::uint8_t BankMapCharacter(Bank& bank, std::int32_t r, std::int32_t reference_bound,
                              std::int32_t index_end) {
  if (r < 2 || r >= reference_bound || r >= index_end) return '-';
  const std::int32_t text_pointer = ReadInt32(bank, BankSlot::kValue, r);
  if (text_pointer == 0) return '-';
  std::string index_name;  // index names are short: no allocation
  ExpandText(bank, kIndexNames, index_name, text_pointer);
  return index_name.empty() ? '-' : static_cast<std::uint8_t>(index_name[0]);
}

}  // namespace velmorandet
