// Tests that read and write files by name: a fresh temporary working directory entered for a
// test's lifetime, and whole-file writes (reads: ReadWholeFile in support/fixture_bank.h).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/fixture_bank.h"

namespace velmorandet::testing {

// Replaces the file at path (created when absent) by bytes.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
// The same, the file then given mode.
inline void WriteFileBytes(const std::string& path, const std::string& bytes, mode_t mode) {
  WriteFileBytes(path, bytes);
  chmod(path.c_str(), mode);
}

// Enters a fresh temporary directory; goes back on destruction.
class ScopedWorkDir {
 public:
  ScopedWorkDir() {
    char* previous = getcwd(nullptr, 0);
    previous_ = previous != nullptr ? previous : "/";
    std::free(previous);
    entered_ = chdir(dir_.path().c_str()) == 0;
  }
  ~ScopedWorkDir() {
    if (chdir(previous_.c_str()) != 0) std::abort();
  }
  bool entered() const { return entered_; }
  const std::string& path() const { return dir_.path(); }  // ends in '/'

 private:
  TempDir dir_;
  std::string previous_;
  bool entered_ = false;
};

}  // namespace velmorandet::testing
