#include "base/guarded_run.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

namespace velmorandet {
namespace {

constexpr std::size_t kHeadroomBytes = 256 * 1024;

}  // namespace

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
  // Where not even this much can be had (a memory limit of a few megabytes), the runtime has no
  // room left to throw std::bad_alloc either and would end the program in std::terminate: the
  // shortage is said before the work starts.
  void* headroom = std::malloc(kHeadroomBytes);
  if (headroom == nullptr) {
    std::fprintf(stderr, "%s: out of memory\n", program);
    return kExceptionExitStatus;
  }
  std::free(headroom);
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
