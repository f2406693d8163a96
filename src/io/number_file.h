// The screens of reference-number files (*.nom): writing the buffer's numbers, with
// the references' index names when the user wants them, and reading a file back into the buffer,
// by the index names when it has them and the user wants it (search/number_file_format.h holds the
// file's layout and its reader). A name that leads to a file of the bank, or that would make one,
// is refused as a file that cannot be created ("Can't open output file!").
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
