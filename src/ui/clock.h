// Time and sound stand behind interfaces, so that every wait and tone of the system can be faked
// in tests: no test waits in real time.
#pragma once

#include <cstdint>
#include <vector>

namespace velmorandet {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic clock.
  virtual std::int64_t NowMs() = 0;
  // Whole seconds on the same clock (NowMs / 1000).
  std::int64_t NowSeconds() { return NowMs() / 1000; }
  virtual void SleepMs(int ms) = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds hz for ms milliseconds, then stays silent for pause_ms; returns when both are over.
  virtual void Play(int hz, int ms, int pause_ms) = 0;
};

class RealClock : public Clock {
 public:
  std::int64_t NowMs() override;
  void SleepMs(int ms) override;
};

// A Linux console has no loudspeaker the program may drive: silent, and it takes no time.
class SilentSpeaker : public Speaker {
 public:
  void Play(int, int, int) override {}
};

// Test clock: time moves only when somebody sleeps or calls Advance.
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::int64_t start_ms = 1'000'000) : now_ms_(start_ms) {}
  std::int64_t NowMs() override { return now_ms_; }
  void SleepMs(int ms) override { now_ms_ += ms > 0 ? ms : 0; }
  void Advance(std::int64_t ms) { now_ms_ += ms; }

 private:
  std::int64_t now_ms_;
};

// Test speaker: records every tone.
class FakeSpeaker : public Speaker {
 public:
  struct Tone {
    int hz, ms, pause_ms;
    bool operator==(const Tone&) const = default;
  };
  void Play(int hz, int ms, int pause_ms) override { tones.push_back({hz, ms, pause_ms}); }
  std::vector<Tone> tones;
};

}  // namespace velmorandet
