// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/bank_map.h"
namespace velmorandet {
int MapPageCountFor(std::int32_t) { return 0; }
std::uint8_t BankMapCharacter(Bank&, std::int32_t, std::int32_t, std::int32_t) { return '-'; }
}  // namespace velmorandet
