// Placeholder so that the tree links while this component is being written; replaced whole.
#include "io/print_file.h"
namespace velmorandet {
void TogglePrintFile(Session&) {}
void ChooseOutputStyle(Session&) {}
void PrintReference(Session&, std::int32_t) {}
void WrapField(Session&, std::string_view, std::string_view) {}
void ClosePrintFile(Session&) {}
}  // namespace velmorandet
