// A program's last word when its work fails by an exception. Every program runs its work
// through RunGuarded, so that an exception that reaches it (std::bad_alloc when memory runs out,
// std::system_error from the system, any other) ends the program with one line on standard
// error that says what failed, and exit status 2, instead of an abort without a word. Whatever
// the work opened is closed on the way out by its scopes (the browser's terminal is given back
// before the line is written).
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace velmorandet {

inline constexpr int kExceptionExitStatus = 2;

// What an exception says: "out of memory" for std::bad_alloc, what() for the others.
std::string DescribeException(const std::exception_ptr& exception);

// work(), or kExceptionExitStatus after "PROGRAM: DESCRIPTION" on standard error; also, without
// starting the work, when the memory is so short that not even a few hundred KiB can be had.
int RunGuarded(const char* program, const std::function<int()>& work);

}  // namespace velmorandet
