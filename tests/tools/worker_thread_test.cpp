// The builder's worker threads: a failure on a worker reaches the thread that waits for it, and a
// worker still running when its owner is torn down is waited for instead of ending the program.
#include "mkbank/worker_thread.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(WorkerThreadTest, JoinThrowsWhatTheWorkThrew) {
  WorkerThread worker([] { throw std::bad_alloc(); });
  EXPECT_THROW(worker.join(), std::bad_alloc);
  EXPECT_FALSE(worker.joinable());
}

TEST(WorkerThreadTest, WorkersStillRunningAreWaitedForWhenTheirOwnerFails) {
  std::atomic<int> finished = 0;
  const auto slow_failure = [&finished] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++finished;
    throw std::runtime_error("second failure");
  };
  EXPECT_THROW(
      {
        std::vector<WorkerThread> workers;
        workers.emplace_back(slow_failure);
        workers.emplace_back(slow_failure);
        throw std::runtime_error("the owner's failure");
      },
      std::runtime_error);
  EXPECT_EQ(finished, 2);
}

TEST(WorkerThreadTest, AMovedInWorkerReplacesOneThatEnded) {
  std::atomic<int> ran = 0;
  WorkerThread worker([&ran] { ++ran; });
  worker = WorkerThread([&ran] { ++ran; });
  worker.join();
  EXPECT_EQ(ran, 2);
}

TEST(WorkerThreadTest, TheEndingSignalsAreBlockedOnTheWorkerOnly) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  bool blocked_on_worker = false;
  WorkerThread worker([&blocked_on_worker] {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    blocked_on_worker = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
  });
  worker.join();
  EXPECT_TRUE(blocked_on_worker);
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
}

}  // namespace
}  // namespace velmorandet
