// Placeholder so that the tree links while this component is being written; replaced whole.
#include "io/number_file.h"
namespace velmorandet {
void IoBlock(Session&) {}
void WriteNumberFile(Session&) {}
void ReadNumberFile(Session&) {}
}  // namespace velmorandet
