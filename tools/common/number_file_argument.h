// A reference-number file named on a program's command line (query's --in, export's --numbers),
// read whole. Only a regular file is read: a FIFO would hold the program in open(), a device feed
// it without end.
#pragma once

#include <optional>
#include <string>

#include "search/number_file_format.h"

namespace velmorandet {

// The file's contents (their status may still be kStructureError, for the caller's own message);
// empty when the file cannot be opened or read, *error then "PATH: not a regular file", "PATH:
// " and the system's reason, or "PATH: read error".
[[nodiscard]] std::optional<NumberFileContents> ReadNumberFileArgument(const std::string& path,
                                                                       std::string* error);

}  // namespace velmorandet
