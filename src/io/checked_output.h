// Checked file output of the input/output block. Every write, flush, close and rename is tested,
// so that a full disk or a failing device is reported to the caller instead of leaving a silently
// short file.
//
// ReplacingFile gives a file its new contents all at once: the text goes to a temporary file in
// the target's directory, which is renamed over the target only when it was written in full. A
// failed write therefore leaves the file that was there untouched.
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
  // may not be written, or a place where no file can be created.
  int Begin(const std::string& path);
  // Writes contents to the temporary file, flushes it to the disk and renames it to the path
  // given to Begin. 1 on success; 0 when any step failed (the temporary file is removed).
  int Commit(std::string_view contents);

 private:
  void Abandon();

  std::string path_;
  std::string temp_path_;
  int fd_ = -1;
};

// Writes text to an open stream and flushes it. 1 on success. On failure the stream's error
// state is cleared and, for a regular file, the file is cut back to its length before the call,
// so that it never ends in a partial text. Returns 0.
int WriteWholeText(std::FILE* file, std::string_view text);

}  // namespace velmorandet
