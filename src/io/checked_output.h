// Checked output of the input/output block. Every write and flush is tested, so that a full
// disk or a failing device is reported to the caller instead of leaving a silently short file.
// Files that get new contents all at once (the reference-number files) are replaced through
// base/replacing_file.h; this is for the print file, which grows by appending.
#pragma once

#include <cstdio>
#include <string_view>

namespace velmorandet {

inline constexpr const char* kOutputErrorMessage = " Output error! ";

// Writes text to an open stream and flushes it. 1 on success. On failure the stream's error
// state is cleared and, for a regular file, the file is cut back to its length before the call,
// so that it never ends in a partial text. Returns 0.
int WriteWholeText(std::FILE* file, std::string_view text);

}  // namespace velmorandet
