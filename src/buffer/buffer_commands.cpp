// Placeholder so that the tree links while this component is being written; replaced whole.
#include "buffer/buffer_commands.h"
namespace velmorandet {
void ShowBuffer(Session&) {}
void ChangeBuffer(Session&) {}
void ClearBuffer(Session&) {}
void ShowBufferWindow(Session&) {}
}  // namespace velmorandet
