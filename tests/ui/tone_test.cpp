/*
 * Plays notes through PlayTone and the three click functions and compares what the fake speaker
 * recorded: frequency in Hz, length and pause in milliseconds. Octave, note and divisor may lie
 * outside their ranges and are then clamped, not refused.
 */
#include <vector>

#include "gtest/gtest.h"
#include "support/test_screen.h"
#include "ui/pointer.h"

namespace velmorandet {
namespace {

using Tone = FakeSpeaker::Tone;

TEST(PlayToneTest, ClampsAndComputesFrequencyLengthAndPause) {
  struct Case {
    int octave, note, divisor;
    Tone expected;
  };
  // The note gives a base frequency that doubles for each octave above 1. Octave 3 with note 7 is
  // 123.47 * 4 = 493.88, cut to 493.
  const std::vector<Case> cases = {
      {1, 4, 64, {87, 15, 3}},    // 87.3 Hz truncated, 1000/64 = 15 ms, 15/4 = 3 ms
      {1, 5, 64, {98, 15, 3}},
      {2, 5, 64, {196, 15, 3}},
      {0, 1, 1, {65, 1000, 250}},  // no doubling at octave 1 or less
      {-3, 7, 8, {123, 125, 31}},
      {9, 1, 64, {2092, 15, 3}},   // octave 9 sounds as octave 6: 65.4 * 32
      {6, 1, 64, {2092, 15, 3}},
      {3, 0, 64, {261, 15, 3}},    // note 0 as note 1: 65.4 * 4
      {3, 12, 64, {493, 15, 3}},   // note 12 as note 7: 123.47 * 4
      {1, 6, 3, {110, 333, 83}},
      {1, 2, 1000, {73, 1, 0}},
      {1, 2, 2000, {73, 0, 0}},    // lengths truncate to nothing
  };
  for (const Case& c : cases) {
    // A new screen per case, so the speaker holds just this case's tone.
    testing::TestScreen screen;
    PlayTone(screen.ui, c.octave, c.note, c.divisor);
    ASSERT_EQ(screen.speaker.tones.size(), 1u);
    EXPECT_EQ(screen.speaker.tones[0], c.expected)
        << "octave " << c.octave << " note " << c.note << " divisor " << c.divisor << ": got "
        << screen.speaker.tones[0].hz << " Hz " << screen.speaker.tones[0].ms << " ms "
        << screen.speaker.tones[0].pause_ms << " ms";
  }
}

TEST(PlayToneTest, TheThreeClicks) {
  testing::TestScreen screen;
  LowClick(screen.ui);
  MiddleClick(screen.ui);
  HighClick(screen.ui);
  // The same tones as the first three cases above.
  const std::vector<Tone> expected = {{87, 15, 3}, {98, 15, 3}, {196, 15, 3}};
  EXPECT_EQ(screen.speaker.tones, expected);
}

TEST(PlayToneTest, DivisorBelowOneGivesTheLongestNoteInsteadOfDividingByZero) {
  testing::TestScreen screen;
  PlayTone(screen.ui, 1, 1, 0);
  PlayTone(screen.ui, 1, 1, -5);
  // Both divisors count as 1: 1000 / 1 ms, then a quarter of that as pause.
  const std::vector<Tone> expected = {{65, 1000, 250}, {65, 1000, 250}};
  EXPECT_EQ(screen.speaker.tones, expected);
}

}  // namespace
}  // namespace velmorandet
