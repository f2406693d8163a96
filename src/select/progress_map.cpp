// Placeholder so that the tree links while this component is being written; replaced whole.
#include "select/progress_map.h"
namespace velmorandet {
SearchProgressMap::SearchProgressMap(Ui& ui, std::int32_t) : ui_(ui) {}
SearchProgressMap::~SearchProgressMap() = default;
void SearchProgressMap::Step(std::int32_t, bool) {}
void SearchProgressMap::Close() {}
}  // namespace velmorandet
