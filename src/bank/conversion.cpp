#include "bank/conversion.h"

#include <algorithm>

#include "bank/record_access.h"
#include "bank/slot_scope.h"

namespace velmorandet {
namespace {

// The record of reference r in the kind's reference table (0: no value, or no such record).
std::int32_t ReferenceTableValue(BankView& view, std::int32_t r, FieldKind kind) {
  SlotScope slots(view);
  slots.FileSet(0, kind);
  return r < EndRecord(view, BankSlot::kValue) ? ReadInt32(view, BankSlot::kValue, r) : 0;
}

// Reads the run that starts at record `start` of the value-list file in kValue into list: each
// entry is cleared, then read; a 0 (or a record past the end of the file) ends the run and is not
// counted. A run longer than the list stops at the list's capacity.
int ReadValueRun(const BankView& view, std::int32_t start, std::span<std::int32_t> list) {
  std::int64_t record = start;
  for (std::size_t i = 0; i < list.size(); ++i, ++record) {
    list[i] = 0;
    if (record <= INT32_MAX) {
      list[i] = ReadInt32(view, BankSlot::kValue, static_cast<std::int32_t>(record));
    }
    if (list[i] == 0) return static_cast<int>(i);
  }
  return static_cast<int>(list.size());
}

}  // namespace

int FieldValuesOfReference(BankView& view, ReferenceNumber r, std::span<TextPointer> list,
                           FieldKind kind) {
  if (!HasReverseFiles(kind)) return 0;  // not a field of references (10..13, 20, 21)
  if (view.bank().FileExists(ReferenceTableName(kind)) == 0) return 0;
  if (r < 2 || list.empty()) return 0;
  const std::int32_t value = ReferenceTableValue(view, r, kind);
  if (value == 0) return 0;
  if (!IsMultiValued(kind)) {
    list[0] = value;
    return 1;
  }
  SlotScope slots(view);
  slots.FileSet(1, kind);
  if (value < 2 || value >= EndRecord(view, BankSlot::kValue)) return 0;
  return ReadValueRun(view, value, list);
}

int ConvertObjectsToReferences(BankView& view, std::span<ReferenceNumber> out, int limit,
                               std::span<const ObjectNumber> objects, FieldKind kind) {
  if (!view.bank().FieldPresent(kind)) return 0;
  if (out.empty()) return 0;
  limit = std::clamp<int>(limit, 0, static_cast<int>(out.size()) - 1);

  const bool opened_index = !SlotOpen(view, BankSlot::kReverseIndex);
  if (opened_index) OpenReverseIndex(view, kind);
  const bool opened_list = !SlotOpen(view, BankSlot::kReverseList);
  if (opened_list) OpenReverseList(view, kind);

  int n = 0;
  bool overflow = false;
  for (auto object = objects.rbegin(); object != objects.rend() && !overflow; ++object) {
    const std::int32_t start = ReadInt32(view, BankSlot::kReverseIndex, *object);
    for (std::int64_t record = start; record <= INT32_MAX; ++record) {
      const std::int32_t reference =
          ReadInt32(view, BankSlot::kReverseList, static_cast<std::int32_t>(record));
      if (reference == 0) break;  // the end of the run, or of the file
      if (reference < 2) continue;  // no reference has such a number: a damaged run
      out[n++] = reference;
      if (n > limit) {
        overflow = true;
        break;
      }
    }
  }

  if (opened_index) CloseSlot(view, BankSlot::kReverseIndex);
  if (opened_list) CloseSlot(view, BankSlot::kReverseList);
  return n;
}

}  // namespace velmorandet
