#include "base/guarded_run.h"

#include <cstdio>
#include <new>
#include <system_error>

namespace velmorandet {

std::string DescribeException(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unexpected error";
  }
}

int RunGuarded(const char* program, const std::function<int()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    // Written without allocating: the memory may still be short.
    std::fprintf(stderr, "%s: out of memory\n", program);
  } catch (...) {
    std::fprintf(stderr, "%s: %s\n", program, DescribeException(std::current_exception()).c_str());
  }
  return kExceptionExitStatus;
}

}  // namespace velmorandet
