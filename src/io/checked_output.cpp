#include "io/checked_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/text_util.h"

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

enum class OutputTarget { kAbsent, kRegularFile, kDirectory, kOther };

// What a replacing write of path would replace. *target receives the name to replace: path
// itself, or for a symbolic link the real name of the file it leads to; *info that node's
// status when it exists. A name that cannot even be examined counts as absent (creating the
// file beside it then fails).
OutputTarget ResolveOutputTarget(const std::string& path, std::string* target,
                                 struct stat* info) {
  *target = path;
  if (lstat(path.c_str(), info) != 0) return OutputTarget::kAbsent;
  if (S_ISLNK(info->st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr || stat(resolved.get(), info) != 0) return OutputTarget::kOther;
    *target = resolved.get();
  }
  if (S_ISDIR(info->st_mode)) return OutputTarget::kDirectory;
  return S_ISREG(info->st_mode) ? OutputTarget::kRegularFile : OutputTarget::kOther;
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
  std::string target;
  struct stat existing {};
  const OutputTarget kind = ResolveOutputTarget(path, &target, &existing);
  if (kind == OutputTarget::kDirectory) return 0;
  if (kind == OutputTarget::kOther) {
    refused_ = true;
    return 1;
  }
  if (kind == OutputTarget::kRegularFile && access(target.c_str(), W_OK) != 0) return 0;

  const std::string directory = DirectoryOf(target);
  const std::string target_base = BaseNameOf(target);
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate = directory + "." + target_base +
                                  Format(".%ld.%d.tmp", static_cast<long>(getpid()), attempt);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (kind == OutputTarget::kRegularFile) fchmod(fd, existing.st_mode & 07777);
      path_ = target;
      temp_path_ = candidate;
      fd_ = fd;
      return 1;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

int ReplacingFile::Commit(std::string_view contents) {
  if (refused_) {
    refused_ = false;
    return 0;
  }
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
  refused_ = false;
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
