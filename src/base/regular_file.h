// Opening a file the user named, such as a bank file, a reference-number file, the bank map or
// the administrator configuration, without ever waiting in open(): only regular files are
// opened. A FIFO would hold open() until the other side appears, and opening a device can act on
// it, so the type is checked before the open; the open itself does not block either, so a name
// that turns into a FIFO in between is refused too.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace velmorandet {

// open(path, flags, mode) when path names a regular file (a symbolic link to one is followed)
// or, with O_CREAT in flags, nothing yet. The descriptor is close-on-exec and blocking as usual.
// -1 with errno set: ENOENT and the like from the system, EINVAL when path names something else
// (a directory, a FIFO, a device, a socket).
[[nodiscard]] int OpenRegularFile(const std::string& path, int flags = O_RDONLY, mode_t mode = 0);

// OpenRegularFile for reading, as a stream ("rb"); null with errno set.
[[nodiscard]] std::FILE* OpenRegularFileStream(const std::string& path);

}  // namespace velmorandet
