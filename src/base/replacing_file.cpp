#include "base/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmorandet {
namespace {

constexpr int kTempNameAttempts = 100;
constexpr std::size_t kStreamBufferBytes = 1 << 16;

// The directory part of path ("./" when it has none), ending in '/'.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ErrnoText(int error) { return std::strerror(error); }

// The real name of the file the link at path leads to, or "" (errno set) when it leads nowhere.
std::string LinkTarget(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                             &std::free);
  return resolved == nullptr ? std::string() : std::string(resolved.get());
}

ssize_t WriteToReplacingFile(void* cookie, const char* bytes, std::size_t size) {
  auto* file = static_cast<ReplacingFile*>(cookie);
  return file->Write(std::string_view(bytes, size)) ? static_cast<ssize_t>(size) : 0;
}

}  // namespace

void ReplacingFile::StreamCloser::operator()(std::FILE* stream) const { std::fclose(stream); }

ReplacingFile::~ReplacingFile() { Abandon(); }

ReplaceCheck ReplacingFile::Prepare(const std::string& path, const ReplaceOptions& options) {
  Abandon();
  options_ = options;
  replaced_.reset();
  failed_ = false;
  error_.clear();
  target_ = path;
  const std::string base = BaseNameOf(path);
  if (base.empty() || base == "." || base == "..") {
    Fail(ErrnoText(EISDIR));
    return ReplaceCheck::kCannotWrite;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      FailWithErrno();
      return ReplaceCheck::kCannotWrite;
    }
  } else {
    if (S_ISLNK(info.st_mode) && !options.replace_link) {
      target_ = LinkTarget(path);
      if (target_.empty() || stat(target_.c_str(), &info) != 0) {
        Fail("a symbolic link that leads nowhere");
        return ReplaceCheck::kNotRegular;
      }
    }
    if (S_ISDIR(info.st_mode)) {
      Fail(ErrnoText(EISDIR));
      return ReplaceCheck::kCannotWrite;
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
      Fail("not a regular file");
      return ReplaceCheck::kNotRegular;
    }
    if (S_ISREG(info.st_mode)) {
      if (access(target_.c_str(), W_OK) != 0) {
        FailWithErrno();
        return ReplaceCheck::kCannotWrite;
      }
      replaced_ = IdentityOf(info);
      replaced_mode_ = info.st_mode & 07777;
    }
  }
  if (access(DirectoryOf(target_).c_str(), W_OK | X_OK) != 0) {
    FailWithErrno();
    return ReplaceCheck::kCannotWrite;
  }
  prepared_ = true;
  return ReplaceCheck::kReplaceable;
}

bool ReplacingFile::Open() {
  if (!prepared_) return failed_ ? false : Fail(ErrnoText(EINVAL));
  if (fd_ >= 0) return true;
  const std::string prefix = DirectoryOf(target_) + "." + BaseNameOf(target_) + "." +
                             std::to_string(static_cast<long>(getpid())) + ".";
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate = prefix + std::to_string(attempt) + ".tmp";
    // Held before it exists, so that no signal comes between the file and its removal.
    auto removal = std::make_unique<RemovedOnSignal>(candidate);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        options_.mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return FailWithErrno();
    }
    fd_ = fd;
    temp_path_ = candidate;
    removal_ = std::move(removal);
    const bool keep_mode = replaced_ && !options_.force_mode;
    if ((keep_mode || options_.force_mode) &&
        fchmod(fd_, keep_mode ? replaced_mode_ : options_.mode) != 0) {
      return FailWithErrno();
    }
    return true;
  }
  return Fail(ErrnoText(EEXIST));
}

bool ReplacingFile::Write(std::string_view bytes) {
  return WriteAt(size_,
                 std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool ReplacingFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (failed_) return false;
  if (fd_ < 0) return Fail(ErrnoText(EBADF));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWithErrno();
    if (n == 0) return Fail(ErrnoText(EIO));
    done += static_cast<std::size_t>(n);
  }
  size_ = std::max(size_, offset + bytes.size());
  return true;
}

std::FILE* ReplacingFile::Stream() {
  if (stream_ || fd_ < 0) return stream_.get();
  const cookie_io_functions_t functions{nullptr, WriteToReplacingFile, nullptr, nullptr};
  stream_.reset(fopencookie(this, "w", functions));
  if (stream_) std::setvbuf(stream_.get(), nullptr, _IOFBF, kStreamBufferBytes);
  return stream_.get();
}

bool ReplacingFile::Commit() {
  CloseStream();
  bool ok = !failed_ && (fd_ >= 0 || Fail(ErrnoText(EBADF)));
  ok = ok && (fsync(fd_) == 0 || FailWithErrno());
  if (fd_ >= 0 && close(fd_) != 0 && ok) ok = FailWithErrno();
  fd_ = -1;
  ok = ok && (rename(temp_path_.c_str(), target_.c_str()) == 0 || FailWithErrno());
  if (ok) temp_path_.clear();
  Abandon();
  return ok;
}

void ReplacingFile::Abandon() {
  CloseStream();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  temp_path_.clear();
  removal_.reset();
  prepared_ = false;
  size_ = 0;
}

void ReplacingFile::CloseStream() {
  if (!stream_) return;
  if (std::fflush(stream_.get()) != 0 && !failed_) FailWithErrno();
  stream_.reset();
}

bool ReplacingFile::Fail(std::string text) {
  if (!failed_) error_ = std::move(text);
  failed_ = true;
  return false;
}

bool ReplacingFile::FailWithErrno() { return Fail(ErrnoText(errno)); }

}  // namespace velmorandet
