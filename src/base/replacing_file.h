// Replacing a file the user named, all at once and never in part. The new contents go to a
// temporary file beside the file they replace (".NAME.PID.N.tmp" in its directory); Commit
// flushes it to the disk and renames it over the name only when every write, flush, fsync and
// close succeeded. On any failure, on destruction without a Commit and on a signal that ends the
// program (base/removed_on_signal.h) the temporary file is removed, and the file that was there
// stays exactly as it was.
//
// What may be replaced: a regular file, or nothing yet. A symbolic link is followed (the file it
// leads to gets the new contents and keeps its mode; the link stays) unless the options say that
// the link itself is replaced, so that nothing is ever written through it. Anything else under
// the name (a directory, a device, a FIFO, a socket, a link that leads nowhere) is refused and
// left alone; nothing is opened before its type is known.
//
// Use: Prepare (examines the name, creates nothing, so that a question can still come first),
// Open (creates the temporary file), the contents through Write, WriteAt or Stream, then Commit.
// Large contents stream through a small buffer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file_identity.h"
#include "base/removed_on_signal.h"

namespace velmorandet {

struct ReplaceOptions {
  bool replace_link = false;  // a symbolic link is replaced itself, not followed
  // The mode of a new file, less the umask; with force_mode also of a replaced one (whose mode
  // is otherwise kept).
  mode_t mode = 0666;
  bool force_mode = false;
};

// What Prepare found.
enum class ReplaceCheck {
  kReplaceable,
  kNotRegular,   // a device, a FIFO, a socket or a link to nothing: refused, left alone
  kCannotWrite,  // a directory, a file or directory that may not be written, no such directory
};

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // an uncommitted temporary file is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  ReplaceCheck Prepare(const std::string& path, const ReplaceOptions& options = {});
  // Creates the temporary file (Prepare first). False with error() set.
  [[nodiscard]] bool Open();
  // Appends bytes. False with error() set, now or after an earlier failure.
  [[nodiscard]] bool Write(std::string_view bytes);
  [[nodiscard]] bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // A buffered stream that appends as Write does, for writers that take a FILE*; valid until
  // Commit or Abandon, which flush and close it. Null when Open has not succeeded.
  std::FILE* Stream();
  // Flushes the contents to the disk and renames the temporary file over the name. False with
  // error() set when any step, or any write before, failed: the temporary file is gone and the
  // old file untouched.
  [[nodiscard]] bool Commit();
  void Abandon();

  // Why the last step failed: the system's text ("No space left on device") or the refusal's
  // ("not a regular file").
  const std::string& error() const { return error_; }
  // The name that Commit replaces: the path, or for a followed link the file it leads to.
  const std::string& target() const { return target_; }
  // The file that Commit would replace, when there is one.
  const std::optional<FileIdentity>& replaced() const { return replaced_; }

 private:
  struct StreamCloser {
    void operator()(std::FILE* stream) const;
  };
  bool Fail(std::string text);
  bool FailWithErrno();
  void CloseStream();

  ReplaceOptions options_;
  bool prepared_ = false;
  std::string target_;
  std::optional<FileIdentity> replaced_;
  mode_t replaced_mode_ = 0;
  std::string temp_path_;
  std::unique_ptr<RemovedOnSignal> removal_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::unique_ptr<std::FILE, StreamCloser> stream_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace velmorandet
