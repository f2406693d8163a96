// Inside the storage layer only: a bank file of 4-byte records read straight from its mapping,
// for the readers that walk many records in turn. Every read is checked against the file's real
// size: a record not wholly inside the file reads as the fallback. Words are little-endian.
#pragma once

#include <cstdint>

#include "bank/file_bytes.h"

namespace velmorandet {

// The signed 32-bit little-endian word at bytes.
inline std::int32_t DecodeWord(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

class Int32Records {
 public:
  // The records of file (none when it is null). The file must stay mapped while the view is used.
  explicit Int32Records(const MappedFile* file) {
    const std::span<const std::uint8_t> bytes = FileBytes::Of(file);
    data_ = bytes.data();
    records_ = bytes.size() / 4;
  }

  // Record n (from 1).
  std::int32_t At(std::int64_t n, std::int32_t fallback = 0) const {
    if (n < 1 || static_cast<std::uint64_t>(n) > records_) return fallback;
    return DecodeWord(data_ + static_cast<std::uint64_t>(n - 1) * 4);
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint64_t records_ = 0;
};

}  // namespace velmorandet
