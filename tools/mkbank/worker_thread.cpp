#include "mkbank/worker_thread.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace velmorandet {
namespace {

constexpr unsigned kMaxThreads = 8;

// Blocks the ending signals on the calling thread for its lifetime (a new thread starts with its
// maker's mask), restoring the mask before on every way out.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int s : SentEndingSignals()) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

unsigned WorkerThreads(int wanted) {
  if (wanted > 0) return static_cast<unsigned>(wanted);
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

WorkerThread::WorkerThread(std::function<void()> work)
    : failure_(std::make_unique<std::exception_ptr>()) {
  const EndingSignalsBlocked blocked;
  try {
    thread_ = std::thread([work = std::move(work), failure = failure_.get()] {
      try {
        work();
      } catch (...) {
        *failure = std::current_exception();
      }
    });
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(),
                            "cannot start a thread (VELMORANDET_THREADS=1 builds on one)");
  }
}

WorkerThread::~WorkerThread() { Wait(); }

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  Wait();
  thread_ = std::move(other.thread_);
  failure_ = std::move(other.failure_);
  return *this;
}

void WorkerThread::join() {
  thread_.join();
  if (failure_ && *failure_) std::rethrow_exception(std::exchange(*failure_, nullptr));
}

void WorkerThread::Wait() noexcept {
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmorandet
