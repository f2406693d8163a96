#include "buffer/buffer_operations.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "buffer/screen_log.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/buffer_contents.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"
#include "ui/key_codes.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

using ::testing::ElementsAre;
using Numbers = std::vector<std::int32_t>;

class BufferOperationsTest : public ::testing::Test {
 protected:
  FixtureBank bank_{NumberedReferences(30)};  // references 2 .. 31
  TestSession t_{bank_.dir()};
  Session& session_ = t_.session;

  void SetUp() override { ASSERT_EQ(InitWindows(t_.ui()), 1); }
};

TEST_F(BufferOperationsTest, AddingKeepsTheOrderOfAddition) {
  ScreenLog log(t_.terminal());
  EXPECT_EQ(AddToBuffer(session_, 5), 1);
  EXPECT_EQ(AddToBuffer(session_, 9), 1);
  EXPECT_EQ(AddToBuffer(session_, 7), 1);
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(5, 9, 7));
  EXPECT_TRUE(log.shots().empty()) << "no message for accepted numbers";
}

struct AddCase {
  int filled;  // entries 2.. appended before, with the bound raised to 5000
  std::int32_t n;
  int result;
  const char* message;
};

TEST_F(BufferOperationsTest, RefusalsComeInTheirOrderWithTheirMessages) {
  const AddCase cases[] = {
      {1, 2, 0, " Number already exist in buffer!"},
      {0, 1, 0, "Invalid number!"},
      {0, 0, 0, "Invalid number!"},
      {0, -7, 0, "Invalid number!"},
      {0, 5000, 0, "Invalid number!"},  // the ReferenceBound itself
      {1998, 1, 0, "Invalid number!"},  // range before capacity
      {1998, 4000, -1, "Buffer overflow!"},
      {1998, 2, -1, "Buffer overflow!"},  // capacity before duplicates
      {1999, 4000, -1, "Buffer overflow!"},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "filled " << c.filled << ", n " << c.n);
    session_.buffer.Clear();
    session_.reference_bound = 5000;
    FillBuffer(session_.buffer, 2, c.filled);
    ScreenLog log(t_.terminal());
    t_.terminal().AddKey(kDismiss);
    EXPECT_EQ(AddToBuffer(session_, c.n), c.result);
    EXPECT_EQ(session_.buffer.Count(), c.filled);
    EXPECT_EQ(log.Appearances(MessageWindow(c.message)), 1);
    EXPECT_TRUE(t_.terminal().ScriptExhausted());
  }
}

TEST_F(BufferOperationsTest, TheLastNumberBelowTheBoundIsAccepted) {
  EXPECT_EQ(session_.reference_bound, 32);
  EXPECT_EQ(AddToBuffer(session_, 31), 1);
  EXPECT_EQ(AddToBuffer(session_, 2), 1);
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(31, 2));
}

TEST_F(BufferOperationsTest, MergeTakesTheListFromItsEnd) {
  const Numbers list = {10, 20, 30};
  MergeIntoBuffer(session_, list);
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(30, 20, 10));

  session_.buffer.Clear();
  session_.buffer.Append(20);
  MergeIntoBuffer(session_, list);
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(20, 30, 10));
}

TEST_F(BufferOperationsTest, MergeDropsRepeatsWithinTheListAndIgnoresTheBound) {
  const Numbers list = {40000, 3, 40000};
  MergeIntoBuffer(session_, list);
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(40000, 3));
}

TEST_F(BufferOperationsTest, MergeStopsAtCapacityKeepingWhatWasMerged) {
  for (const int filled : {1998, 1999}) {
    SCOPED_TRACE(filled);
    session_.buffer.Clear();
    FillBuffer(session_.buffer, 2, filled);
    ScreenLog log(t_.terminal());
    t_.terminal().AddKey(kDismiss);
    const Numbers list = {7000, 7001};
    MergeIntoBuffer(session_, list);
    EXPECT_EQ(session_.buffer.Count(), filled);
    EXPECT_EQ(log.Appearances(MessageWindow(" Internal buffer overflow! Cut some data.. ")), 1);
  }

  session_.buffer.Clear();
  FillBuffer(session_.buffer, 2, 1997);
  ScreenLog log(t_.terminal());
  t_.terminal().AddKey(kDismiss);
  const Numbers list = {7000, 7001, 7002};
  MergeIntoBuffer(session_, list);
  EXPECT_EQ(session_.buffer.Count(), 1998);
  EXPECT_EQ(session_.buffer.At(1998), 7002);
  EXPECT_EQ(log.Appearances(MessageWindow(" Internal buffer overflow! Cut some data.. ")), 1);
}

TEST_F(BufferOperationsTest, OnlyTheAnswerNEmptiesTheOldBuffer) {
  struct Case {
    std::vector<KeyCode> keys;
    int count;
  };
  const Case cases[] = {
      {{KeyForChar('y')}, 2},
      {{KeyForChar('Y')}, 2},
      {{KeyForChar('n')}, 0},
      {{KeyForChar('N')}, 0},
      {{kKeyEsc}, 2},
      {{KeyForChar('x'), kKeyEsc}, 2},
      {{KeyForChar('x'), KeyForChar('n')}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first key " << c.keys.front());
    session_.buffer.Clear();
    FillBuffer(session_.buffer, 2, 2);
    for (KeyCode key : c.keys) t_.terminal().AddKey(key);
    AskAppendOldBuffer(session_);
    EXPECT_EQ(session_.buffer.Count(), c.count);
    EXPECT_TRUE(t_.terminal().ScriptExhausted());
  }
}

TEST_F(BufferOperationsTest, TheQuestionInAWindowIsAskedOnlyWhenTheBufferHoldsReferences) {
  const std::vector<Cell> before = Grid(t_.ui());
  FillBuffer(session_.buffer, 2, 2);
  AddPause(t_.terminal());
  t_.terminal().AddKey(KeyForChar('n'));
  {
    ScreenLog log(t_.terminal());
    AskAppendOldBufferInWindow(session_, 21);
    const Console* question = log.Last(RowHas(21, " Append old buffer?(y/n)->"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(RowText(*question, 21, 28, 46), " Append old buffer?");
  }
  EXPECT_EQ(session_.buffer.Count(), 0);
  EXPECT_EQ(WindowDepth(t_.ui()), 0);
  EXPECT_TRUE(Grid(t_.ui()) == before);

  t_.terminal().AddKey(KeyForChar('y'));
  AskAppendOldBufferInWindow(session_, 21);  // the buffer is empty: nothing is asked
  EXPECT_FALSE(t_.terminal().ScriptExhausted());
  EXPECT_TRUE(Grid(t_.ui()) == before);
}

TEST(ReferenceBufferTest, RemovingClosesUpTheOrder) {
  struct Case {
    Numbers entries;
    std::int32_t n;
    bool present;
    Numbers after;
  };
  const Case cases[] = {
      {{5, 9, 7}, 9, true, {5, 7}},
      {{5, 9, 7}, 5, true, {9, 7}},
      {{5, 9, 7}, 7, true, {5, 9}},
      {{5, 9, 7}, 8, false, {5, 9, 7}},
      {{5}, 5, true, {}},
      {{}, 5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "remove " << c.n << " of " << c.entries.size());
    ReferenceBuffer buffer;
    for (const std::int32_t n : c.entries) buffer.Append(n);
    EXPECT_EQ(buffer.Remove(c.n), c.present);
    EXPECT_EQ(BufferEntries(buffer), c.after);
    EXPECT_EQ(buffer.Contains(c.n), false);
  }
}

TEST(ReferenceBufferTest, TheTwoThousandSlotsAreTheLimitOfAppending) {
  ReferenceBuffer buffer;
  FillBuffer(buffer, 2, kListCapacity);
  EXPECT_EQ(buffer.Count(), kListCapacity);
  EXPECT_FALSE(buffer.Append(9999));
  EXPECT_EQ(buffer.Count(), kListCapacity);
  EXPECT_EQ(buffer.Find(2 + kListCapacity - 1), kListCapacity);
}

TEST(ReadTypedNumberTest, FollowsTheLongRuleAndNeverWraps) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* line;
    bool read;
    std::int32_t n;
  };
  const Case cases[] = {
      {"25", true, 25},           {"  25abc", true, 25},       {"+7", true, 7},
      {"-3", true, -3},           {"0", true, 0},              {"2147483647", true, kMax},
      {"4294967301", true, kMax}, {"99999999999", true, kMax}, {"-99999999999", true, kMin},
      {"abc", false, 0},          {"", false, 0},              {"  ", false, 0},
      {"-", false, 0},            {"- 5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::int32_t n = 0;
    EXPECT_EQ(ReadTypedNumber(c.line, &n), c.read);
    if (c.read) {
      EXPECT_EQ(n, c.n);
    }
  }
}

}  // namespace
}  // namespace velmorandet::testing
