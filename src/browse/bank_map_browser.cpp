// Placeholder so that the tree links while this component is being written; replaced whole.
#include "browse/bank_map_browser.h"
namespace velmorandet {
int BrowseBankMap(Session&, std::span<std::int32_t>, int) { return 0; }
}  // namespace velmorandet
