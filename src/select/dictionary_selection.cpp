// Placeholder so that the tree links while this component is being written; replaced whole.
#include "select/dictionary_selection.h"
namespace velmorandet {
void SelectRef(Session&) {}
void SelectByDictionaryContext(Session&, int) {}
}  // namespace velmorandet
