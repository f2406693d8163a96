// Placeholder so that the tree links while this component is being written; replaced whole.
#include "mkbank/bank_builder.h"
namespace velmorandet {
bool WriteBank(const std::vector<SourceReference>&, const std::string&, const BuildOptions&, std::string* error) { *error = "not built yet"; return false; }
}  // namespace velmorandet
