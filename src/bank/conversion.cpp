// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/conversion.h"
namespace velmorandet {
int FieldValuesOfReference(Bank&, std::int32_t, std::span<std::int32_t>, int) { return 0; }
int ConvertObjectsToReferences(Bank&, std::span<std::int32_t>, int, std::span<const std::int32_t>, int) { return 0; }
}  // namespace velmorandet
