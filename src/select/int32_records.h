// A bank file of 4-byte records read straight from its mapping, for the scans that read every
// record of a reference table, value-list file or dictionary index in turn. Every read is checked
// against the file's real size: a record not wholly inside the file reads as the fallback, just
// as ReadInt32 reads it, without the slot lookup and the copy of each call.
#pragma once

#include <cstdint>

#include "bank/bank.h"

namespace velmorandet {

class Int32Records {
 public:
  // The file in the slot (none: every record reads as the fallback). The slot must keep the file
  // open while the view is used.
  Int32Records(const Bank& bank, BankSlot slot) {
    const MappedFile* file = SlotFile(bank, slot);
    if (file == nullptr) return;
    data_ = file->data();
    records_ = file->size() / 4;
  }

  // Record n (from 1) as a little-endian signed 32-bit value.
  std::int32_t At(std::int64_t n, std::int32_t fallback = 0) const {
    if (n < 1 || static_cast<std::uint64_t>(n) > records_) return fallback;
    const std::uint8_t* p = data_ + static_cast<std::uint64_t>(n - 1) * 4;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint64_t records_ = 0;
};

}  // namespace velmorandet
