// velmorandet-check: see check/check_command.h.
#include <cstdio>
#include <string>
#include <vector>

#include "base/guarded_run.h"
#include "check/check_command.h"

int main(int argc, char** argv) {
  return velmorandet::RunGuarded("velmorandet-check", [&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = velmorandet::RunCheckCommand(args, stdout, stderr);
    if (std::fflush(stdout) != 0) return velmorandet::kCheckUnreadable;
    return status;
  });
}
