#include "buffer/reference_buffer.h"

#include <algorithm>

namespace velmorandet {

int ReferenceBuffer::Find(std::int32_t n) const {
  for (int i = count_; i >= 1; --i) {
    if (entries_[i - 1] == n) return i;
  }
  return 0;
}

bool ReferenceBuffer::Append(std::int32_t n) {
  if (count_ >= kListCapacity) return false;
  entries_[count_++] = n;
  return true;
}

bool ReferenceBuffer::Remove(std::int32_t n) {
  auto end = entries_.begin() + count_;
  auto it = std::find(entries_.begin(), end, n);
  if (it == end) return false;
  std::copy(it + 1, end, it);
  --count_;
  return true;
}

}  // namespace velmorandet
