// The screens of the conversion from dictionary objects to references: through the reverse files
// when the field has both (nothing is shown), else by the engine's scan of the reference tables,
// shown with a progress map, the high click per reference found and Esc (or the right button)
// to stop. An overflow shows " Internal buffer overflow! Cut some data.. ". All return 0 for a
// field absent from the bank.
#pragma once

#include <cstdint>
#include <span>

#include "buffer/session.h"

namespace velmorandet {

// Every reference whose field holds one of the objects, each once, in increasing order, written
// to dest; 0 when the user stopped the scan.
int ScanObjectReferences(Session& session, std::span<ReferenceNumber> dest, int capacity,
                         std::span<const ObjectNumber> objects, FieldKind kind);
// The references of the objects, written to dest: through the reverse files (a reference may then
// repeat; at most dest.size() - 1 before the overflow), else by ScanObjectReferences.
int ReferencesOfObjects(Session& session, std::span<const ObjectNumber> objects, FieldKind kind,
                        std::span<ReferenceNumber> dest, int capacity);
// The references of one object: through the reverse files (a reference may then repeat), or a
// scan in its own window.
int ReferencesOfObject(Session& session, ObjectNumber object, FieldKind kind,
                       std::span<ReferenceNumber> dest, int capacity);

}  // namespace velmorandet
