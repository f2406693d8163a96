// Inside the storage layer (and the bank builder) only; the rest of the system reads the bank
// through the typed readers of field_tables.h, dictionary.h, conversion.h and text_expansion.h.
//
// Record access: every bank file is a flat file of fixed-size records numbered from 1; record n
// of size s starts at byte (n - 1) * s (computed in 64 bits). Record 1 is the header, whose first
// 4 bytes hold the EndRecord. Integers are little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "bank/bank.h"

namespace velmorandet {

// Reads record n of the slot's file into dest; 1 when the whole record was read, else 0 (dest
// untouched: an empty slot, n < 1, or a record not wholly inside the file).
int ReadRecord(const BankView& view, BankSlot slot, std::int32_t n, int size, void* dest);
// Record n of a 4-byte-record file as a signed 32-bit value; fallback when it cannot be read.
std::int32_t ReadInt32(const BankView& view, BankSlot slot, std::int32_t n, std::int32_t fallback = 0);
// The EndRecord of the slot's file (0 when the slot is empty or the file has no header).
std::int32_t EndRecord(const BankView& view, BankSlot slot);
// The EndRecord cut to one past the last record of `size` bytes wholly inside the file (at least
// 0), so that a loop over r < ReadableEndRecord stays inside the file whatever its header claims.
std::int32_t ReadableEndRecord(const BankView& view, BankSlot slot, int size);

// A damaged place at record `record` of file (see bank.h): nothing when the bank tolerates damage;
// BankDamage ("PATH: record N: WHAT") when it refuses it.
void MetDamage(const Bank& bank, const MappedFile* file, std::int64_t record,
               const std::string& what);
// "VALUE is outside NAME (EndRecord E)", NAME the file's name.
std::string OutsideOf(const MappedFile* file, std::int64_t value, std::int64_t end_record);


}  // namespace velmorandet
