// Placeholder so that the tree links while this component is being written; replaced whole.
#include "browse/reference_display.h"
namespace velmorandet {
void ShowObject(Session&) {}
void ShowReference(Session&, std::string_view, std::int32_t) {}
void ShowAbstract(Session&, std::int32_t) {}
}  // namespace velmorandet
