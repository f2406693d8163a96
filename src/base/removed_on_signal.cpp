#include "base/removed_on_signal.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace velmorandet {
namespace {

struct Slot {
  std::atomic<bool> armed{false};
  std::array<char, PATH_MAX> path{};
};

// What the handler reads: slots and previous actions are written only by the registering side,
// a slot's name before it is armed.
struct RemovalTable {
  std::mutex mutex;  // held while names come and go
  std::array<Slot, kMaxRemovedOnSignal> slots;
  int held = 0;
  std::array<struct sigaction, NSIG> previous{};
  std::array<bool, NSIG> installed{};
};

RemovalTable removal_table;

template <typename Visit>
void ForEachEndingSignal(const Visit& visit) {
  for (const int s : SentEndingSignals()) visit(s);
  for (const int s : FaultSignals()) visit(s);
}

// Async-signal-safe: unlink(2) and sigaction(2) only.
extern "C" void RemoveAndReraise(int signal_number) {
  const int saved_errno = errno;
  for (Slot& slot : removal_table.slots) {
    if (slot.armed.load()) unlink(slot.path.data());
  }
  // The signal is blocked while the handler runs: it meets the previous action on return.
  sigaction(signal_number, &removal_table.previous[static_cast<std::size_t>(signal_number)],
            nullptr);
  raise(signal_number);
  errno = saved_errno;
}

void InstallHandlers(RemovalTable& table) {
  struct sigaction action {};
  action.sa_handler = RemoveAndReraise;
  sigemptyset(&action.sa_mask);
  ForEachEndingSignal([&action](int s) { sigaddset(&action.sa_mask, s); });
  ForEachEndingSignal([&table, &action](int s) {
    const auto i = static_cast<std::size_t>(s);
    if (sigaction(s, nullptr, &table.previous[i]) != 0 || table.previous[i].sa_handler == SIG_IGN) {
      return;
    }
    table.installed[i] = sigaction(s, &action, nullptr) == 0;
  });
}

// The previous actions back, where the handler is still the one installed.
void RestoreHandlers(RemovalTable& table) {
  ForEachEndingSignal([&table](int s) {
    const auto i = static_cast<std::size_t>(s);
    struct sigaction current {};
    if (table.installed[i] && sigaction(s, nullptr, &current) == 0 &&
        current.sa_handler == RemoveAndReraise) {
      sigaction(s, &table.previous[i], nullptr);
    }
    table.installed[i] = false;
  });
}

}  // namespace

std::span<const int> SentEndingSignals() {
  static constexpr int kSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM,
                                     SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ};
  return kSignals;
}

std::span<const int> FaultSignals() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  static constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
  return kSignals;
#else
  return {};
#endif
}

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
  RemovalTable& table = removal_table;
  if (path.empty() || path.size() >= PATH_MAX) return;
  const std::lock_guard<std::mutex> lock(table.mutex);
  for (std::size_t i = 0; i < table.slots.size(); ++i) {
    Slot& slot = table.slots[i];
    if (slot.armed.load()) continue;
    std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
    slot.armed.store(true);
    slot_ = static_cast<int>(i);
    if (table.held++ == 0) InstallHandlers(table);
    return;
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  if (slot_ < 0) return;
  RemovalTable& table = removal_table;
  const std::lock_guard<std::mutex> lock(table.mutex);
  table.slots[static_cast<std::size_t>(slot_)].armed.store(false);
  if (--table.held == 0) RestoreHandlers(table);
}

}  // namespace velmorandet
