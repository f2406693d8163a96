// A file as the file system knows it, whatever its names: two paths (a link, a hard link, a
// name with ".." in it) lead to the same file when their identities are equal.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace velmorandet {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The identity of the file path leads to (links followed); nullopt when there is none.
inline std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

}  // namespace velmorandet
