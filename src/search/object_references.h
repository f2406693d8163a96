// From dictionary objects to the references that hold them: through the field's reverse files
// when the bank has both, else by one pass over the field's reference tables.
//
// Lists are filled by the store-then-check rule: an entry is stored and counted, and once the
// count exceeds the capacity the progress's Overflow is called and the work stops, so a list
// receives at most capacity + 1 entries (never more than dest holds).
#pragma once

#include <span>

#include "bank/bank.h"
#include "search/scan_progress.h"

namespace velmorandet {

class ReferenceScanProgress : public ScanProgress {
 public:
  // Reference r holds one of the objects.
  virtual void Found(ReferenceNumber /*r*/) {}
};

// Every reference whose field holds one of the objects, each once, in increasing order, written
// to dest. Start, then per reference: Continue, Done, then Found for a match. 0 when the field is absent
// or the scan was cancelled (a cancelled scan keeps nothing).
int ScanObjectReferences(const Bank& bank, std::span<const ObjectNumber> objects, FieldKind kind,
                         std::span<ReferenceNumber> dest, int capacity,
                         ReferenceScanProgress& progress);

// Whether the objects of kind convert through the reverse files (no scan needed).
bool ConvertsThroughReverseFiles(const Bank& bank, FieldKind kind);

// The references of the objects, written to dest: through the reverse files when the field has
// both (a reference may then repeat, and the runs of later objects come first), else by
// ScanObjectReferences.
int ReferencesOfObjects(const Bank& bank, std::span<const ObjectNumber> objects, FieldKind kind,
                        std::span<ReferenceNumber> dest, int capacity,
                        ReferenceScanProgress& progress);

}  // namespace velmorandet
