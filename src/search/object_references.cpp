#include "search/object_references.h"

#include <algorithm>
#include <vector>

#include "bank/conversion.h"
#include "bank/field_tables.h"

namespace velmorandet {
namespace {

// Stores r by the store-then-check rule; false (after Overflow) when the work must stop.
bool StoreWithinCapacity(std::span<ReferenceNumber> dest, int capacity, int& count,
                         ReferenceNumber r, ScanProgress& progress) {
  if (count >= static_cast<int>(dest.size())) {
    progress.Overflow();
    return false;
  }
  dest[count++] = r;
  if (count > capacity) {
    progress.Overflow();
    return false;
  }
  return true;
}

// The TextPointers of the objects, read from kind's dictionary index.
TextPointerSet ObjectTextPointers(const Bank& bank, std::span<const ObjectNumber> objects,
                                  FieldKind kind) {
  const DictionaryObjects dictionary(bank, kind);
  return dictionary.PointersOf(objects);
}

}  // namespace

int ScanObjectReferences(const Bank& bank, std::span<const ObjectNumber> objects, FieldKind kind,
                         std::span<ReferenceNumber> dest, int capacity,
                         ReferenceScanProgress& progress) {
  if (!bank.FieldPresent(kind)) return 0;
  const TextPointerSet pointers = ObjectTextPointers(bank, objects, kind);
  const ReferenceValues values(bank, kind);
  int count = 0;
  progress.Start(static_cast<std::int64_t>(values.End()) - 2);
  for (ReferenceNumber r = 2; r < values.End(); ++r) {
    if (!progress.Continue(r)) return 0;
    const bool hit = !pointers.Empty() && values.HoldsAny(r, pointers);
    progress.Done(r, hit);
    if (!hit) continue;
    progress.Found(r);
    if (!StoreWithinCapacity(dest, capacity, count, r, progress)) break;
  }
  return count;
}

bool ConvertsThroughReverseFiles(const Bank& bank, FieldKind kind) {
  return bank.ReversePairExists(kind) != 0;
}

int ReferencesOfObjects(const Bank& bank, std::span<const ObjectNumber> objects, FieldKind kind,
                        std::span<ReferenceNumber> dest, int capacity,
                        ReferenceScanProgress& progress) {
  if (!ConvertsThroughReverseFiles(bank, kind)) {
    return ScanObjectReferences(bank, objects, kind, dest, capacity, progress);
  }
  if (dest.empty()) return 0;
  const int limit = std::min(capacity, static_cast<int>(dest.size()) - 1);
  BankView view(bank);
  const int count = ConvertObjectsToReferences(view, dest, limit, objects, kind);
  if (count > limit) progress.Overflow();
  return count;
}

}  // namespace velmorandet
