#include "mkbank/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmorandet {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

}  // namespace

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ScratchFile::Create(const std::string& dir, std::string* error) {
  dir_ = dir;
#if defined(O_TMPFILE)
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd_ < 0) {
    // File systems without unnamed files: a named one, unlinked at once.
    std::string path = dir + "/.scratch-XXXXXX";
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(path.c_str());
  }
  if (fd_ < 0) {
    *error = dir + ": cannot make a scratch file: " + std::strerror(errno);
    return false;
  }
  buffer_.reserve(kBufferBytes);
  return true;
}

void ScratchFile::Append(const void* bytes, std::size_t size) {
  const char* from = static_cast<const char*>(bytes);
  size_ += size;
  while (size > 0) {
    const std::size_t part = std::min(size, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), from, from + part);
    from += part;
    size -= part;
    if (buffer_.size() == kBufferBytes) WriteBuffer();
  }
}

void ScratchFile::WriteBuffer() {
  const char* from = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0 && error_number_ == 0) {
    const ssize_t written = ::write(fd_, from, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_number_ = written < 0 ? errno : ENOSPC;
      break;
    }
    from += written;
    left -= static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

bool ScratchFile::Flush(std::string* error) {
  if (fd_ >= 0) WriteBuffer();
  if (error_number_ == 0) return true;
  *error = dir_ + ": cannot write a scratch file: " + std::strerror(error_number_);
  return false;
}

bool ScratchFile::ReadAt(std::uint64_t offset, void* dest, std::size_t size,
                         std::string* error) const {
  char* to = static_cast<char*>(dest);
  while (size > 0) {
    const ssize_t got = ::pread(fd_, to, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      *error = dir_ + ": cannot read a scratch file back: " +
               (got < 0 ? std::strerror(errno) : "it ends early");
      return false;
    }
    to += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace velmorandet
