// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/dictionary.h"
namespace velmorandet {
namespace {
unsigned char FoldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
int CompareBytes(std::string_view a, std::string_view b, bool fold) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (fold) { x = FoldUpper(x); y = FoldUpper(y); }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}
}  // namespace
int CompareDictionary(std::string_view a, std::string_view b) {
  const int folded = CompareBytes(a, b, true);
  return folded != 0 ? folded : CompareBytes(a, b, false);
}
void ReadObjectText(Bank&, int, std::string& dest, std::int32_t, std::int32_t&) { dest.clear(); }
DictionarySearch FindInDictionary(Bank&, int, std::string_view) { return {}; }
std::int32_t FindReferenceByIndex(Bank&, std::string_view) { return 0; }
}  // namespace velmorandet
