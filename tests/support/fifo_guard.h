// Tests that a FIFO never holds the program: a FIFO made at a path for a test's lifetime, and a
// guard that runs the code under test on a thread of its own. When that code has not returned
// within the time limit (it waits in open() or read() on the FIFO), the guard opens the FIFO's
// other end, which lets an open() go on and a read() see the end of the file, so the test fails
// instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace velmorandet::testing {

class ScopedFifo {
 public:
  explicit ScopedFifo(std::string path) : path_(std::move(path)) {
    unlink(path_.c_str());
    made_ = mkfifo(path_.c_str(), 0600) == 0;
  }
  ~ScopedFifo() { unlink(path_.c_str()); }
  ScopedFifo(const ScopedFifo&) = delete;
  ScopedFifo& operator=(const ScopedFifo&) = delete;

  bool made() const { return made_; }
  const std::string& path() const { return path_; }

  // Runs code and returns true when it returned within limit; false when the FIFO had to be
  // opened from this side to let it return.
  template <typename Code>
  bool ReturnsWithin(std::chrono::milliseconds limit, Code code) const {
    std::future<void> done = std::async(std::launch::async, std::move(code));
    if (done.wait_for(limit) == std::future_status::ready) {
      done.get();
      return true;
    }
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      // A reader waits for a writer and a writer for a reader: this side offers both, briefly.
      for (const int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
        const int fd = open(path_.c_str(), flags | O_CLOEXEC);
        if (fd >= 0) close(fd);
      }
    }
    done.get();
    return false;
  }

 private:
  std::string path_;
  bool made_ = false;
};

// The time a FIFO test gives the code under test before it counts as held.
inline constexpr std::chrono::milliseconds kFifoLimit{5000};

}  // namespace velmorandet::testing
