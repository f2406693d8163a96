// Scans on every core with the results taken strictly in item order. Worker threads test blocks
// of items ahead of the caller (reading and expanding texts, searching them), while the calling
// thread takes each item's outcome in order: that is where a scan reports its progress, sounds,
// polls for Esc and counts against its limit, exactly as a single-threaded scan does, so the
// results, their order and everything reported are the same whatever the number of threads.
// When the caller stops (a cancel, a full list) the workers stop at once and are joined.
//
// The number of threads: VELMORANDET_THREADS when set (1 runs the plain loop on the calling
// thread), else the machine's cores, at most kMaxScanThreads.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace velmorandet {

inline constexpr int kMaxScanThreads = 8;

// The threads a scan uses (see above); at least 1.
inline int ScanThreadCount() {
  if (const char* setting = std::getenv("VELMORANDET_THREADS"); setting != nullptr) {
    const int threads = std::atoi(setting);
    if (threads >= 1) return std::min(threads, 64);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores), 1, kMaxScanThreads);
}

// Runs a scan of the items [first, end). Tester is copied into each worker (so each has its own
// buffers) and called as `std::optional<Outcome> tester(item, std::string& arena)` (nullopt: no
// hit); visit is called on the calling thread as
// `bool visit(item, const std::optional<Outcome>&, std::string_view arena)` in item order, and
// returning false stops the scan. The arena holds the texts the tester wrote for one block of
// items (an outcome names its text by offset and length), so that a block costs one allocation.
// block is the most items a worker takes at a time.
//
// An exception thrown by the tester or by visit leaves OrderedScan only after every worker has
// stopped and been joined. The tester's exception for item i reaches the caller where the plain
// loop would have met it: after visit has been called for every item before i, and for none
// after. When fewer threads can be started than asked for, the scan runs on those that started
// (on the calling thread alone when none did); the results are the same. So too when a worker's
// memory runs out (std::bad_alloc) in a block: the calling thread tests the rest of that block
// itself, so that a scan under a limit on memory fails only where the plain loop would.
template <typename Outcome, typename Tester, typename Visit>
void OrderedScan(std::int64_t first, std::int64_t end, int threads, std::int64_t block,
                 const Tester& tester, Visit visit) {
  // Small scans take small blocks, so that every thread has some of them.
  block = std::clamp<std::int64_t>((end - first) / (std::int64_t{threads} * 8), 1, block);
  const auto plain_loop = [&] {
    Tester own = tester;
    std::string arena;
    for (std::int64_t item = first; item < end; ++item) {
      arena.clear();
      const std::optional<Outcome> outcome = own(item, arena);
      if (!visit(item, outcome, std::string_view(arena))) return;
    }
  };
  if (threads <= 1 || end - first < 2) {
    plain_loop();
    return;
  }
  struct Block {
    std::vector<std::optional<Outcome>> outcomes;
    std::string arena;
    std::exception_ptr error;    // thrown by the tester for the item after the outcomes
    bool out_of_memory = false;  // the error is std::bad_alloc
    bool ready = false;
  };
  const std::int64_t blocks = (end - first + block - 1) / block;
  const std::int64_t ahead = static_cast<std::int64_t>(threads) * 4;  // blocks tested ahead
  std::deque<Block> done(static_cast<std::size_t>(blocks));
  std::mutex mutex;
  std::condition_variable changed;
  std::int64_t next_block = 0, taken_block = 0;
  bool stop = false;
  std::exception_ptr worker_error;   // thrown outside any block (copying the tester)
  std::atomic<bool> stopped{false};  // stop, for a look without the lock

  const auto work = [&]() {
    std::optional<Tester> own;
    try {
      own.emplace(tester);
    } catch (...) {
      {
        std::lock_guard lock(mutex);
        if (!worker_error) worker_error = std::current_exception();
      }
      changed.notify_all();
      return;
    }
    for (;;) {
      std::int64_t index = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(
            lock, [&] { return stop || next_block >= blocks || next_block < taken_block + ahead; });
        if (stop || next_block >= blocks) return;
        index = next_block++;
      }
      Block tested;
      const std::int64_t from = first + index * block;
      const std::int64_t to = std::min(end, from + block);
      try {
        tested.outcomes.reserve(static_cast<std::size_t>(to - from));
        for (std::int64_t item = from; item < to; ++item) {
          if ((item & 255) == 0 && stopped.load(std::memory_order_relaxed)) return;
          tested.outcomes.push_back((*own)(item, tested.arena));
        }
      } catch (const std::bad_alloc&) {
        tested.error = std::current_exception();
        tested.out_of_memory = true;  // the calling thread tests the rest of the block
      } catch (...) {
        tested.error = std::current_exception();
      }
      const bool failed = tested.error != nullptr && !tested.out_of_memory;
      {
        std::lock_guard lock(mutex);
        done[static_cast<std::size_t>(index)] = std::move(tested);
        done[static_cast<std::size_t>(index)].ready = true;
      }
      changed.notify_all();
      if (failed) return;
    }
  };

  // Stops the workers and joins them on every way out, an exception's included.
  std::vector<std::thread> workers;
  struct Joiner {
    std::vector<std::thread>& workers;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    std::atomic<bool>& stopped;
    ~Joiner() {
      {
        std::lock_guard lock(mutex);
        stop = true;
        stopped = true;
      }
      changed.notify_all();
      for (std::thread& worker : workers) worker.join();
    }
  } joiner{workers, mutex, changed, stop, stopped};
  workers.reserve(static_cast<std::size_t>(threads));
  try {
    for (int i = 0; i < threads; ++i) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the scan goes on with those that started.
  }
  if (workers.empty()) {
    plain_loop();
    return;
  }

  bool go_on = true;
  std::optional<Tester> here;  // made when a worker's memory ran out
  std::string here_arena;
  for (std::int64_t index = 0; go_on && index < blocks; ++index) {
    Block taken;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock,
                   [&] { return done[static_cast<std::size_t>(index)].ready || worker_error; });
      if (!done[static_cast<std::size_t>(index)].ready) std::rethrow_exception(worker_error);
      taken = std::move(done[static_cast<std::size_t>(index)]);
      taken_block = index + 1;
    }
    changed.notify_all();
    const std::int64_t from = first + index * block;
    for (std::size_t i = 0; go_on && i < taken.outcomes.size(); ++i) {
      go_on = visit(from + static_cast<std::int64_t>(i), taken.outcomes[i],
                    std::string_view(taken.arena));
    }
    if (go_on && taken.error) {
      if (!taken.out_of_memory) std::rethrow_exception(taken.error);
      if (!here) here.emplace(tester);
      const std::int64_t to = std::min(end, from + block);
      for (std::int64_t item = from + static_cast<std::int64_t>(taken.outcomes.size());
           go_on && item < to; ++item) {
        here_arena.clear();
        const std::optional<Outcome> outcome = (*here)(item, here_arena);
        go_on = visit(item, outcome, std::string_view(here_arena));
      }
    }
  }
}

}  // namespace velmorandet
