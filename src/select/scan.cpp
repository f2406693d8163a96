// Placeholder so that the tree links while this component is being written; replaced whole.
#include "select/scan.h"
namespace velmorandet {
int ScanObjectReferences(Session&, std::span<std::int32_t>, int, std::span<const std::int32_t>, int) { return 0; }
int ReferencesOfObject(Session&, std::int32_t, int, std::span<std::int32_t>, int) { return 0; }
}  // namespace velmorandet
