// Checked file output of the input/output block. Every write, flush, close and rename is tested,
// so that a full disk or a failing device is reported to the caller instead of leaving a silently
// short file.
//
// ReplacingFile gives a file its new contents all at once: the text goes to a temporary file in
// the target's directory, which is renamed over the target only when it was written in full. A
// failed write therefore leaves the file that was there untouched. It replaces only regular
// files: a symbolic link is written through (the file it leads to is replaced, the link stays),
// and a name holding anything else (a device, a FIFO, a socket, a link to nothing) is refused.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velmorandet {

inline constexpr const char* kOutputErrorMessage = " Output error! ";

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();  // an uncommitted temporary file is removed

  // Creates the temporary file for path. 0 when path names a directory, an existing file that
  // may not be written, or a place where no file can be created. A refused name gives 1 and
  // no temporary file: its Commit fails, so that it is reported as a failed write is.
  int Begin(const std::string& path);
  // Writes contents to the temporary file, flushes it to the disk and renames it to the path
  // given to Begin (through its links). 1 on success; 0 when any step failed (the temporary
  // file is removed) or the name was refused (nothing is written).
  int Commit(std::string_view contents);

 private:
  void Abandon();

  std::string path_;
  std::string temp_path_;
  int fd_ = -1;
  bool refused_ = false;  // Begin found a name that is not to be replaced
};

// Writes text to an open stream and flushes it. 1 on success. On failure the stream's error
// state is cleared and, for a regular file, the file is cut back to its length before the call,
// so that it never ends in a partial text. Returns 0.
int WriteWholeText(std::FILE* file, std::string_view text);

}  // namespace velmorandet
