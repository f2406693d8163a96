// The ReferenceBuffer as tests set it up and compare it: its entries as a vector, and runs of
// consecutive numbers or a list appended to it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "buffer/reference_buffer.h"

namespace velmorandet::testing {

// The entries in buffer order.
inline std::vector<std::int32_t> BufferEntries(const ReferenceBuffer& buffer) {
  const auto entries = buffer.Entries();
  return {entries.begin(), entries.end()};
}

// Appends first, first + 1, ... (count numbers) as ReferenceBuffer::Append takes them.
inline void FillBuffer(ReferenceBuffer& buffer, std::int32_t first, int count) {
  for (int i = 0; i < count; ++i) buffer.Append(first + i);
}

// Appends numbers in order as ReferenceBuffer::Append takes them.
inline void FillBuffer(ReferenceBuffer& buffer, std::initializer_list<std::int32_t> numbers) {
  for (std::int32_t n : numbers) buffer.Append(n);
}

}  // namespace velmorandet::testing
