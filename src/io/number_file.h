// The screens of reference-number files (*.nom): writing the buffer's numbers, with
// the references' index names when the user wants them, and reading a file back into the buffer,
// by the index names when it has them and the user wants it (search/number_file_format.h holds the
// file's layout and its reader).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "buffer/session.h"
#include "search/number_file_format.h"

namespace velmorandet {

void WriteNumberFile(Session& session);
void ReadNumberFile(Session& session);

}  // namespace velmorandet
