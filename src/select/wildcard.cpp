// Placeholder so that the tree links while this component is being written; replaced whole.
#include "select/wildcard.h"
namespace velmorandet {
std::size_t WildcardFind(std::string_view, std::string_view) { return std::string_view::npos; }
}  // namespace velmorandet
