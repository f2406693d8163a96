#include "base/guarded_run.h"

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(GuardedRunTest, AnExceptionEndsWithALineSayingWhatFailedAndStatusTwo) {
  struct Case {
    const char* name;
    std::function<int()> work;
    std::string message;
  };
  const Case cases[] = {
      {"bad_alloc", []() -> int { throw std::bad_alloc(); }, "velmorandet-test: out of memory\n"},
      {"system_error",
       []() -> int {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                 "cannot start a thread");
       },
       "velmorandet-test: cannot start a thread: Resource temporarily unavailable\n"},
      {"other", []() -> int { throw std::length_error("vector too long"); },
       "velmorandet-test: vector too long\n"},
      {"not an exception", []() -> int { throw 42; }, "velmorandet-test: an unexpected error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    const int status = RunGuarded("velmorandet-test", c.work);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(status, 2);
  }
}

TEST(GuardedRunTest, WorkThatReturnsGivesItsStatusAndSaysNothing) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunGuarded("velmorandet-test", [] { return 1; }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace velmorandet
