#include "bank/record_access.h"

#include <algorithm>

#include "bank/int32_records.h"
#include "bank/mapped_file.h"

namespace velmorandet {

int ReadRecord(const BankView& view, BankSlot slot, std::int32_t n, int size, void* dest) {
  const MappedFile* file = SlotFile(view, slot);
  if (file == nullptr || n < 1 || size <= 0) return 0;
  const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * static_cast<std::uint64_t>(size);
  return file->Read(offset, static_cast<std::size_t>(size), dest) ? 1 : 0;
}

std::int32_t ReadInt32(const BankView& view, BankSlot slot, std::int32_t n, std::int32_t fallback) {
  std::uint8_t bytes[4];
  if (ReadRecord(view, slot, n, 4, bytes) == 0) return fallback;
  return DecodeWord(bytes);
}

std::int32_t EndRecord(const BankView& view, BankSlot slot) { return ReadInt32(view, slot, 1, 0); }

std::int32_t ReadableEndRecord(const BankView& view, BankSlot slot, int size) {
  const MappedFile* file = SlotFile(view, slot);
  if (file == nullptr || size <= 0) return 0;
  const std::uint64_t records = file->size() / static_cast<std::uint64_t>(size);
  const std::int64_t end_record = EndRecord(view, slot);
  return static_cast<std::int32_t>(std::max<std::int64_t>(
      0, std::min<std::int64_t>(end_record, static_cast<std::int64_t>(records) + 1)));
}

}  // namespace velmorandet
