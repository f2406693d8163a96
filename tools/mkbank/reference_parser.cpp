// Placeholder so that the tree links while this component is being written; replaced whole.
#include "mkbank/reference_parser.h"
namespace velmorandet {
bool ParseReferences(std::istream&, const std::string&, std::vector<SourceReference>*, ParseReport*) { return false; }
bool AssignIndexNames(std::vector<SourceReference>*, const std::string&, std::string*) { return false; }
}  // namespace velmorandet
