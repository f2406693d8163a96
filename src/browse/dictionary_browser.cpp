// Placeholder so that the tree links while this component is being written; replaced whole.
#include "browse/dictionary_browser.h"
namespace velmorandet {
void ShowDictionary(Session&) {}
std::optional<std::string> BrowseDictionary(Session&, int, DictionaryMode, std::int32_t*) { return std::nullopt; }
}  // namespace velmorandet
