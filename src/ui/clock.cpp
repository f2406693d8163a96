/*
 * Backs the real clock with the standard steady clock, so changes to the system time do not
 * disturb measured intervals.
 */
#include "ui/clock.h"

#include <chrono>
#include <thread>

namespace velmorandet {

std::int64_t RealClock::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace velmorandet
