// How a long scan of the engine reports to its caller and learns that it must stop. The engine
// calls these from the thread that started the scan, once per item and strictly in item order
// (ReferenceNumber or ObjectNumber order), whatever work it does ahead. A screen gives an
// implementation that draws its progress map, sounds its clicks and polls Esc; a command-line
// caller uses the defaults, which report nothing and never stop.
#pragma once

#include <cstdint>

namespace velmorandet {

class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  // Before the first item: the number of items the scan will walk (positions 2 .. items + 1 for
  // references and objects, 1 .. items for candidates).
  virtual void Start(std::int64_t /*items*/) {}
  // Before item `position` is read: false stops the scan at once (the user cancelled).
  virtual bool Continue(std::int64_t /*position*/) { return true; }
  // After item `position` was read and tested; hit says whether it matched.
  virtual void Done(std::int64_t /*position*/, bool /*hit*/) {}
  // Items first .. end - 1 need no reading (an index shows that they hold nothing): each is
  // reported as read without a hit (Continue, then Done), unless Continue stops the scan (false).
  // A caller that reports nothing per item may take them all at once.
  virtual bool Pass(std::int64_t first, std::int64_t end) {
    for (std::int64_t position = first; position < end; ++position) {
      if (!Continue(position)) return false;
      Done(position, false);
    }
    return true;
  }
  // The list being filled passed its capacity: the scan stops after this call.
  virtual void Overflow() {}
};

// How a scan ended.
enum class ScanEnd { kCompleted, kCancelled, kOverflowed };

}  // namespace velmorandet
