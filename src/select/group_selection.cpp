// Placeholder so that the tree links while this component is being written; replaced whole.
#include "select/group_selection.h"
namespace velmorandet {
void GroupContextSelection(Session&) {}
int TitleContextSelection(Session&, std::string_view, int, std::span<std::int32_t>, int) { return 0; }
int TitleContextCheck(Session&, std::string_view, int, std::span<std::int32_t>, int count) { return count; }
}  // namespace velmorandet
