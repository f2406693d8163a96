// Placeholder so that the tree links while this component is being written; replaced whole.
#include "buffer/buffer_listing.h"
namespace velmorandet {
void ListBuffer(Session&) {}
}  // namespace velmorandet
