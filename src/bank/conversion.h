// Conversions between references and dictionary objects.
#pragma once

#include <cstdint>
#include <span>

#include "bank/bank.h"

namespace velmorandet {

// The warning of every producer of reference lists that reaches its limit.
inline constexpr const char* kOverflowWarning = " Internal buffer overflow! Cut some data.. ";

// Writes the TextPointers of field kind's values of reference r into list (a run stops at the
// list's capacity) and returns their count; 0 for no value. Opens and closes its own files.
[[nodiscard]] int FieldValuesOfReference(BankView& view, ReferenceNumber r, std::span<TextPointer> list,
                           FieldKind kind);

// Writes the references of the objects (taken from the last to the first) into out through the
// reverse files; once the count exceeds limit it stops and returns limit + 1, and the caller
// shows kOverflowWarning. out must hold at least limit + 1 entries. Leaves the reverse slots as
// it found them. Numbers below 2 in a (damaged) run name no reference and are passed over.
[[nodiscard]] int ConvertObjectsToReferences(BankView& view, std::span<ReferenceNumber> out, int limit,
                               std::span<const ObjectNumber> objects, FieldKind kind);

}  // namespace velmorandet
