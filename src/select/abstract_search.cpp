// Placeholder so that the tree links while this component is being written; replaced whole.
#include "select/abstract_search.h"
namespace velmorandet {
void AbstractContextSearch(Session&) {}
int MatchWithMismatches(Session&, std::string_view, std::string_view, std::string&, std::int32_t, int, int) { return 0; }
}  // namespace velmorandet
