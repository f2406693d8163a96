/*
 * Finds the references that hold given dictionary objects, either through the reverse files or by
 * reading the whole reference table. The scan first turns the objects into text pointers, because
 * the tables it reads hold those and not object numbers, and then tests each reference from record
 * 2 on against the sorted set. Both steps use the dictionary slot, so the first closes it before
 * the second opens its own files. The map, the stop poll and the capacity check all act inside
 * that one loop.
 */
#include "select/scan.h"

#include <algorithm>
#include <vector>

#include "bank/conversion.h"
#include "bank/record_access.h"
#include "select/int32_records.h"
#include "select/progress_map.h"
#include "select/scan_poll.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

// The sorted TextPointers of the objects (read from the field's dictionary index); objects
// outside the index and values of 0 (no text) are left out, so that they match nothing.
std::vector<std::int32_t> ObjectTextPointers(Bank& bank, std::span<const std::int32_t> objects,
                                             FieldKind kind) {
  OpenFileSet(bank, 2, kind);
  const std::int32_t end = ReadableEndRecord(bank, BankSlot::kDictionary, 4);
  std::vector<std::int32_t> pointers;
  pointers.reserve(objects.size());
  for (std::int32_t object : objects) {
    if (object < 2 || object >= end) continue;
    const std::int32_t pointer = ReadInt32(bank, BankSlot::kDictionary, object);
    if (pointer != 0) pointers.push_back(pointer);
  }
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);
  // The binary search in PointerSet needs this order. Removing duplicates also lets objects that
  // share one text, such as pointers 7 and 7, take its single-value path.
  std::sort(pointers.begin(), pointers.end());
  pointers.erase(std::unique(pointers.begin(), pointers.end()), pointers.end());
  return pointers;
}

class PointerSet {
 public:
  explicit PointerSet(std::vector<std::int32_t> sorted) : sorted_(std::move(sorted)) {}
  bool Holds(std::int32_t pointer) const {
    // 0 stands for no text and also ends a value list, so it must never count as a match.
    if (pointer == 0) return false;
    if (sorted_.size() == 1) return sorted_[0] == pointer;
    return std::binary_search(sorted_.begin(), sorted_.end(), pointer);
  }
  bool Empty() const { return sorted_.empty(); }

 private:
  std::vector<std::int32_t> sorted_;
};

// The scan files of a field: its reference table and, for authors and keywords, its value lists.
struct ScanFiles {
  ScanFiles(const Bank& bank, FieldKind kind)
      : multi_valued(IsMultiValued(kind)),
        references(bank, BankSlot::kValue),
        value_lists(bank, BankSlot::kDictionary) {}

  // Whether reference r holds one of the pointers.
  bool ReferenceHolds(std::int32_t r, const PointerSet& pointers) const {
    // For a single-valued field this is the text pointer itself; otherwise it is the record where
    // the reference's run of pointers starts in the value lists.
    const std::int32_t value = references.At(r);
    if (!multi_valued) return pointers.Holds(value);
    if (value < 2) return false;
    // The run ends at its 0, or where the value-list file ends (the read falls back to 0).
    for (std::int64_t s = value;; ++s) {
      const std::int32_t pointer = value_lists.At(s);
      if (pointer == 0) return false;
      if (pointers.Holds(pointer)) return true;
    }
  }

  const bool multi_valued;
  const Int32Records references, value_lists;
};

void CloseScanFiles(Bank& bank) {
  CloseSlot(bank, BankSlot::kValue);
  CloseSlot(bank, BankSlot::kDictionary);
}

// ConvertObjectsToReferences within dest, which it fills up to limit + 1 entries.
int ConvertThroughReverseFiles(Bank& bank, std::span<const std::int32_t> objects, FieldKind kind,
                               std::span<std::int32_t> dest, int capacity) {
  // One slot is held back because the conversion may store limit + 1 entries: with capacity 100
  // and a dest of 50 the limit is 49, and the 50th entry still fits.
  const int limit = std::min(capacity, static_cast<int>(dest.size()) - 1);
  return ConvertObjectsToReferences(bank, dest, limit, objects, kind);
}

}  // namespace

bool StoreWithinCapacity(Ui& ui, std::span<std::int32_t> dest, int capacity, int* count,
                         std::int32_t n) {
  // Guards the memory itself, before the store. With capacity 3 and a larger dest, the fourth
  // entry is stored, count becomes 4 and the check below stops the work; with just 3 slots the
  // fourth is refused here.
  if (*count >= static_cast<int>(dest.size())) {
    ShowAlert(ui, kOverflowWarning);
    return false;
  }
  dest[(*count)++] = n;
  if (*count > capacity) {
    ShowAlert(ui, kOverflowWarning);
    return false;
  }
  return true;
}

int ScanObjectReferences(Session& session, std::span<std::int32_t> dest, int capacity,
                         std::span<const std::int32_t> objects, FieldKind kind) {
  Bank& bank = session.bank;
  Ui& ui = session.ui;
  if (!FieldPresent(bank, kind)) return 0;
  // Must come before OpenScanFiles, since collecting the pointers opens and closes the dictionary
  // slot that the value lists need afterwards.
  const PointerSet pointers(ObjectTextPointers(bank, objects, kind));

  OpenScanFiles(bank, kind);
  const std::int32_t end = ReadableEndRecord(bank, BankSlot::kValue, 4);
  // Records run from 2 to end - 1, so an end of 12 means 10 steps.
  SearchProgressMap map(ui, end - 2);
  ScanStopPoll stop(ui, ScanStopPoll::Buttons::kRightStops);
  // Takes the addresses of the mapped files, so it must be built after they are opened and not
  // used once CloseScanFiles has run.
  const ScanFiles files(bank, kind);
  int count = 0;
  bool outcome = false;
  for (std::int32_t r = 2; r < end; ++r) {
    // At this point outcome still belongs to the record before r, because the continue below skips
    // the rest of the body.
    map.Step(r, outcome);
    outcome = false;
    if (stop.StopRequested()) {
      map.Close();
      CloseScanFiles(bank);
      // References found so far may already be in dest; the count of 0 discards them.
      return 0;
    }
    if (pointers.Empty() || !files.ReferenceHolds(r, pointers)) continue;
    outcome = true;
    HighClick(ui);
    if (!StoreWithinCapacity(ui, dest, capacity, &count, r)) break;
  }
  map.Close();
  CloseScanFiles(bank);
  return count;
}

int ReferencesOfObjects(Session& session, std::span<const std::int32_t> objects, FieldKind kind,
                        std::span<std::int32_t> dest, int capacity) {
  if (ReversePairExists(session.bank, kind)) {
    return ConvertThroughReverseFiles(session.bank, objects, kind, dest, capacity);
  }
  return ScanObjectReferences(session, dest, capacity, objects, kind);
}

int ReferencesOfObject(Session& session, std::int32_t object, FieldKind kind,
                       std::span<std::int32_t> dest, int capacity) {
  Bank& bank = session.bank;
  if (!FieldPresent(bank, kind) || dest.empty()) return 0;
  // Views the parameter itself as a list of one, which is valid only until this function returns.
  const std::span<const std::int32_t> objects(&object, 1);
  if (ReversePairExists(bank, kind)) {
    return ConvertThroughReverseFiles(bank, objects, kind, dest, capacity);
  }
  Ui& ui = session.ui;
  OpenWindow(ui, 50, 78, 5, 19, 0, 0);
  ui.console.Put(" Select reference numbers\n\r to intermediate buffer\n\r");
  const int count = ScanObjectReferences(session, dest, capacity, objects, kind);
  CloseWindow(ui);
  return count;
}

}  // namespace velmorandet
