// I/O_BLOCK and reference-number files (*.nom): the buffer's numbers, optionally followed by the
// references' index names, so that a file can be read into a rebuilt bank.
#pragma once

#include "buffer/session.h"

namespace velmorandet {

void IoBlock(Session& session);  // I/O_BLOCK
void WriteNumberFile(Session& session);
void ReadNumberFile(Session& session);

}  // namespace velmorandet
