// What a name in the file system holds, for tests that check that a node was left alone: its
// type, its mode and, for a symbolic link, where it leads.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/fifo_guard.h"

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

// The nodes that a program must never write to or replace, made in dir (ending in '/') for a
// test's lifetime: "fifo", "to-fifo" (a link to it), "dangling" (a link to nothing), "socket"
// and, where this process may make one, "null" (a device node of its own: the system's are
// never risked).
class NodesNotToReplace {
 public:
  explicit NodesNotToReplace(const std::string& dir) : fifo_(dir + "fifo") {
    ok_ = fifo_.made() && symlink("fifo", (dir + "to-fifo").c_str()) == 0 &&
          symlink("absent", (dir + "dangling").c_str()) == 0 && MakeSocket(dir + "socket");
    names_ = {"fifo", "to-fifo", "dangling", "socket"};
    if (mknod((dir + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) names_.push_back("null");
  }
  ~NodesNotToReplace() {
    if (socket_ >= 0) close(socket_);
  }
  NodesNotToReplace(const NodesNotToReplace&) = delete;
  NodesNotToReplace& operator=(const NodesNotToReplace&) = delete;

  bool made() const { return ok_; }
  const std::vector<std::string>& names() const { return names_; }
  // The guard for code that might wait on the FIFO (ScopedFifo::ReturnsWithin).
  const ScopedFifo& fifo() const { return fifo_; }

 private:
  bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    return socket_ >= 0 &&
           bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }

  ScopedFifo fifo_;
  int socket_ = -1;
  bool ok_ = false;
  std::vector<std::string> names_;
};

}  // namespace velmorandet::testing
