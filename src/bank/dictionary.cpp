// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/dictionary.h"
namespace velmorandet {
int CompareDictionary(std::string_view, std::string_view) { return 0; }
void ReadObjectText(Bank&, int, std::string& dest, std::int32_t, std::int32_t&) { dest.clear(); }
DictionarySearch FindInDictionary(Bank&, int, std::string_view) { return {}; }
std::int32_t FindReferenceByIndex(Bank&, std::string_view) { return 0; }
}  // namespace velmorandet
