// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/record_access.h"
namespace velmorandet {
int ReadRecord(const Bank&, BankSlot, std::int32_t, int, void*) { return 0; }
std::int32_t ReadInt32(const Bank&, BankSlot, std::int32_t, std::int32_t fallback) { return fallback; }
std::int32_t EndRecord(const Bank&, BankSlot) { return 0; }
}  // namespace velmorandet
