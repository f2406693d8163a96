// Opening a file the user named for reading, such as a bank file, a reference-number file or the
// administrator configuration, without ever waiting in open(): only regular files are read. A
// FIFO would hold open() until some writer appears, and opening a device can act on it, so the
// type is checked before the open; the open itself does not block either, so a name that turns
// into a FIFO in between is refused too.
#pragma once

#include <cstdio>
#include <string>

namespace velmorandet {

// A close-on-exec, blocking descriptor for reading the regular file at path (a symbolic link to
// one is followed), or -1 with errno set: ENOENT and the like from the system, EINVAL when path
// names something other than a regular file (a directory, a FIFO, a device, a socket).
int OpenRegularFile(const std::string& path);

// OpenRegularFile as a stream for reading ("rb"); null with errno set.
std::FILE* OpenRegularFileStream(const std::string& path);

}  // namespace velmorandet
