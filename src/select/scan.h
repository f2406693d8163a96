// Converting objects to references without the dictionary browser: by one pass over the field's
// reference tables when there are no reverse files, and for one object by the cheapest way.
// Both open and close the bank files they need and return 0 for a field absent from the bank.
// Lists are filled from slot 0 with the store-then-check rule: an entry is stored and counted,
// and once the count exceeds the capacity " Internal buffer overflow! Cut some data.. " is shown
// and the work stops, so dest receives at most capacity + 1 entries (never more than it holds).
#pragma once

#include <cstdint>
#include <span>

#include "buffer/session.h"

namespace velmorandet {

inline constexpr const char* kOverflowWarning = " Internal buffer overflow! Cut some data.. ";
inline constexpr const char* kUnavailableField = " Unavailable in Your bank configuration...";

// Every reference whose field holds one of the objects, each once, in increasing order, written
// to dest. Shows a progress map and sounds the high click per reference found. 0 when the field
// is absent or the user pressed Esc (or the right button) during the scan.
int ScanObjectReferences(Session& session, std::span<std::int32_t> dest, int capacity,
                         std::span<const std::int32_t> objects, FieldKind kind);
// The references of the objects, written to dest: through the reverse files when the field has
// both (a reference may then repeat; at most dest.size() - 1 before the overflow), else by
// ScanObjectReferences.
int ReferencesOfObjects(Session& session, std::span<const std::int32_t> objects, FieldKind kind,
                        std::span<std::int32_t> dest, int capacity);
// The references of one object: through the reverse files (a reference may then repeat), or a
// scan in its own window.
int ReferencesOfObject(Session& session, std::int32_t object, FieldKind kind,
                       std::span<std::int32_t> dest, int capacity);

// Appends n to dest[*count] by the store-then-check rule; false (after the overflow warning) when
// the list is full and the work must stop.
bool StoreWithinCapacity(Ui& ui, std::span<std::int32_t> dest, int capacity, int* count,
                         std::int32_t n);

}  // namespace velmorandet
