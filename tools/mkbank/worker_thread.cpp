#include "mkbank/worker_thread.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <utility>

namespace velmorandet {
namespace {
constexpr unsigned kMaxThreads = 8;
}  // namespace

unsigned WorkerThreads(int wanted) {
  if (wanted > 0) return static_cast<unsigned>(wanted);
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

std::thread StartWorkerThread(std::function<void()> work) {
  sigset_t ending;
  sigset_t previous;
  sigemptyset(&ending);
  for (const int s : SentEndingSignals()) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, &previous);  // a new thread starts with its maker's mask
  std::thread thread(std::move(work));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace velmorandet
