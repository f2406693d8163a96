// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/text_expansion.h"
namespace velmorandet {
void ExpandText(Bank&, int, std::string& dest, std::int32_t) { dest.clear(); }
int ExpandAbstract(Bank&, std::int32_t, std::string& dest, int) { dest.clear(); return 0; }
void ExpandJournal(Bank&, std::string& dest, std::uint16_t) { dest.clear(); }
void MakePrintable(std::string&) {}
}  // namespace velmorandet
