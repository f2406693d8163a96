// What a name in the file system holds, for tests that check that a node was left alone: its
// type, its mode and, for a symbolic link, where it leads.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace velmorandet::testing {

// The type bits of the node at path itself (S_IFREG, S_IFLNK, ...); 0 when there is none.
inline mode_t NodeType(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & S_IFMT;
}

// The permission bits of the file path leads to; 0 when there is none.
inline mode_t FileMode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The text of the symbolic link at path; "" when it is none.
inline std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

}  // namespace velmorandet::testing
