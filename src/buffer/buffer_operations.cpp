// Placeholder so that the tree links while this component is being written; replaced whole.
#include "buffer/buffer_operations.h"
namespace velmorandet {
int AddToBuffer(Session&, std::int32_t) { return 0; }
void MergeIntoBuffer(Session&, std::span<const std::int32_t>) {}
void AskAppendOldBuffer(Session&) {}
}  // namespace velmorandet
