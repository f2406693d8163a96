// Worker threads of the builder. They never take the signals that others send to end the build
// (those reach the thread that makes the bank's files, whose handler removes them; see
// mkbank/bank_directory.h), and their number is chosen in one place.
//
// A WorkerThread is used as a std::thread is, with two differences that let a build fail
// cleanly (out of memory on a worker, no thread to be had): what the work throws is caught on
// the worker and thrown again by join() on the thread that waits for it, and one that is still
// running when it is destroyed is waited for instead of ending the program.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "base/removed_on_signal.h"  // SentEndingSignals

namespace velmorandet {

// The threads to use for wanted (0: the machine's cores, at most 8).
unsigned WorkerThreads(int wanted);

class WorkerThread {
 public:
  WorkerThread() = default;
  // Starts work on a thread that blocks SentEndingSignals (base/removed_on_signal.h). Throws
  // std::system_error when no thread can be made.
  explicit WorkerThread(std::function<void()> work);
  // Waits for the work; what it threw and no join() took is dropped with it (its owner is being
  // torn down by a failure of its own).
  ~WorkerThread();
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&& other) noexcept;

  bool joinable() const { return thread_.joinable(); }
  // Waits for the work and throws what it threw.
  void join();
  // Waits for the work, dropping what it threw (for destructors of its owner).
  void Wait() noexcept;

 private:
  std::thread thread_;
  std::unique_ptr<std::exception_ptr> failure_;  // written by the worker, read after the join
};

}  // namespace velmorandet
