// Temporary files that a signal ending the program removes before it takes its course. Whoever
// writes a file under a temporary name holds a RemovedOnSignal scope for that name while the file
// is unfinished: SIGHUP, SIGINT, SIGTERM and the other signals whose default action ends the
// process (and the faults, outside the sanitizer builds) then unlink it first, and the signal
// goes on to the action that was there before (the terminal's restoring handler, or the default
// that ends the process). A signal the program ignores stays ignored.
//
// The handlers are installed while at least one name is held and the previous actions come back
// with the last scope. The table of names is the one process-wide state the handler can reach;
// it holds kMaxRemovedOnSignal names shorter than PATH_MAX.
#pragma once

#include <span>
#include <string>

namespace velmorandet {

inline constexpr int kMaxRemovedOnSignal = 16;

class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const std::string& path);
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // False when the table was full or the name too long: then no signal removes it.
  bool held() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// The signals whose default action ends the process and that others send (HUP, INT, QUIT, TERM,
// PIPE, ALRM, USR1, USR2, XCPU, VTALRM, PROF, XFSZ).
std::span<const int> SentEndingSignals();
// The faults the process raises itself (ABRT, SEGV, BUS, FPE, ILL, SYS, TRAP); none in the
// sanitizer builds, whose own handlers report them.
std::span<const int> FaultSignals();

}  // namespace velmorandet
