#include "io/checked_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ui/text_util.h"

namespace velmorandet {
namespace {

constexpr int kTempNameAttempts = 100;

// The directory part of path ("./" when it has none), ending in '/'.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAllToDescriptor(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

ReplacingFile::~ReplacingFile() { Abandon(); }

int ReplacingFile::Begin(const std::string& path) {
  Abandon();
  const std::string base = BaseNameOf(path);
  if (base.empty() || base == "." || base == "..") return 0;
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && (S_ISDIR(existing.st_mode) || access(path.c_str(), W_OK) != 0)) return 0;

  const std::string directory = DirectoryOf(path);
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate =
        directory + "." + base + Format(".%ld.%d.tmp", static_cast<long>(getpid()), attempt);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists && S_ISREG(existing.st_mode)) fchmod(fd, existing.st_mode & 07777);
      path_ = path;
      temp_path_ = candidate;
      fd_ = fd;
      return 1;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

int ReplacingFile::Commit(std::string_view contents) {
  if (fd_ < 0) return 0;
  bool ok = WriteAllToDescriptor(fd_, contents) && fsync(fd_) == 0;
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && rename(temp_path_.c_str(), path_.c_str()) == 0;
  if (!ok) {
    unlink(temp_path_.c_str());
  }
  temp_path_.clear();
  return ok ? 1 : 0;
}

void ReplacingFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  temp_path_.clear();
}

int WriteWholeText(std::FILE* file, std::string_view text) {
  if (file == nullptr) return 0;
  const int fd = fileno(file);
  struct stat before {};
  const bool regular = fd >= 0 && fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                  std::fflush(file) == 0;
  if (ok) return 1;
  std::clearerr(file);
  if (regular) {
    const int cut = ftruncate(fd, before.st_size);  // the caller reports the failure either way
    static_cast<void>(cut);
  }
  return 0;
}

}  // namespace velmorandet
