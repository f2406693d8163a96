// The libFuzzer entry of one target, chosen by VELMORANDET_FUZZ_TARGET at compile time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velmorandet::fuzz::FuzzTarget* const target =
      velmorandet::fuzz::FindFuzzTarget(VELMORANDET_FUZZ_TARGET);
  if (target == nullptr) std::abort();
  return target->run(data, size);
}
