// The ReferenceBuffer: the user's working selection, an ordered list of distinct
// ReferenceNumbers in the order of addition, shared by every command from start-up to QUIT.
// AddToBuffer and MergeIntoBuffer never add to a buffer of kBufferCapacity (1998) entries or
// more; the appending readers (number files, abstract search) may leave 1999.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace velmorandet {

inline constexpr int kListCapacity = 2000;
inline constexpr int kBufferCapacity = 1998;

// A work list of kListCapacity 32-bit slots (the ObjectList, the IntermediateBuffer).
using WorkList = std::array<std::int32_t, kListCapacity>;

class ReferenceBuffer {
 public:
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // Entry at 1-based position (1..Count()).
  std::int32_t At(int position) const { return entries_[position - 1]; }
  std::span<const std::int32_t> Entries() const { return {entries_.data(), std::size_t(count_)}; }
  // 1-based position of n, searched from the last entry back; 0 when absent.
  int Find(std::int32_t n) const;
  bool Contains(std::int32_t n) const { return Find(n) != 0; }
  // Appends without any check but the 2000 slots; false when they are all used.
  bool Append(std::int32_t n);
  // RemoveFromBuffer: removes the first entry equal to n; false when n was absent.
  bool Remove(std::int32_t n);
  void Clear() { count_ = 0; }

 private:
  std::array<std::int32_t, kListCapacity> entries_{};
  int count_ = 0;
};

}  // namespace velmorandet
