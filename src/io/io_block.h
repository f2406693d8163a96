// I/O_BLOCK: the " Select Input/Output Operation " menu, whose five lines write the buffer to a
// reference-number file, read one into the buffer, open or close the print file, choose the
// print layout and its fields, and print the buffered references.
#pragma once

#include "io/io_session.h"

namespace velmorandet {

void IoBlock(IoSession& session);  // I/O_BLOCK

}  // namespace velmorandet
