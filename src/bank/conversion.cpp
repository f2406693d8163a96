#include "bank/conversion.h"

#include <algorithm>

#include "bank/int32_records.h"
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
// entry is cleared, then read; a 0 (or a record past the end of the file, a damaged place) ends
// the run and is not counted. A run longer than the list stops at the list's capacity.
int ReadValueRun(const BankView& view, std::int32_t start, std::span<std::int32_t> list) {
  const std::int32_t end_record = EndRecord(view, BankSlot::kValue);
  std::int64_t record = start;
  for (std::size_t i = 0; i < list.size(); ++i, ++record) {
    list[i] = 0;
    if (record >= end_record) {
      MetDamage(view.bank(), SlotFile(view, BankSlot::kValue), start,
                "the run has no 0 before the end of the file");
    }
    if (record <= INT32_MAX) {
      list[i] = ReadInt32(view, BankSlot::kValue, static_cast<std::int32_t>(record));
    }
    if (list[i] == 0) return static_cast<int>(i);
  }
  return static_cast<int>(list.size());
}

// For a bank that refuses damage: each of the values read must name a text of kind's text file
// (the values were read from record `record` of file).
void CheckTextPointers(const BankView& view, FieldKind kind, std::span<const TextPointer> values,
                       const MappedFile* file, std::int64_t record) {
  if (!view.bank().refuses_damage()) return;
  const MappedFile* texts = view.bank().FileOf(kind, FieldFile::kText);
  const std::int32_t text_end = Int32Records(texts).At(1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] < 2 || values[i] >= text_end) {
      MetDamage(view.bank(), file, record + static_cast<std::int64_t>(i),
                "TextPointer " + OutsideOf(texts, values[i], text_end));
    }
  }
}

}  // namespace

int FieldValuesOfReference(BankView& view, ReferenceNumber r, std::span<TextPointer> list,
                           FieldKind kind) {
  if (!HasReverseFiles(kind)) return 0;  // not a field of references (10..13, 20, 21)
  if (view.bank().FileOf(kind, FieldFile::kReferenceTable) == nullptr) return 0;
  if (r < 2 || list.empty()) return 0;
  const std::int32_t value = ReferenceTableValue(view, r, kind);
  if (value == 0) return 0;
  if (!IsMultiValued(kind)) {
    list[0] = value;
    CheckTextPointers(view, kind, list.first(1), view.bank().FileOf(kind, FieldFile::kReferenceTable),
                      r);
    return 1;
  }
  SlotScope slots(view);
  slots.FileSet(1, kind);
  const std::int32_t lists_end = EndRecord(view, BankSlot::kValue);
  if (value < 2 || value >= lists_end) {
    MetDamage(view.bank(), view.bank().FileOf(kind, FieldFile::kReferenceTable), r,
              "run start " + OutsideOf(SlotFile(view, BankSlot::kValue), value, lists_end));
    return 0;
  }
  const int count = ReadValueRun(view, value, list);
  CheckTextPointers(view, kind, list.first(static_cast<std::size_t>(count)),
                    SlotFile(view, BankSlot::kValue), value);
  return count;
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

  const std::int32_t index_end = EndRecord(view, BankSlot::kReverseIndex);
  const std::int32_t list_end = EndRecord(view, BankSlot::kReverseList);
  int n = 0;
  bool overflow = false;
  for (auto object = objects.rbegin(); object != objects.rend() && !overflow; ++object) {
    const std::int32_t start = ReadInt32(view, BankSlot::kReverseIndex, *object);
    if (*object >= 2 && *object < index_end && (start < 2 || start >= list_end)) {
      MetDamage(view.bank(), SlotFile(view, BankSlot::kReverseIndex), *object,
                "run start " + OutsideOf(SlotFile(view, BankSlot::kReverseList), start, list_end));
    }
    for (std::int64_t record = start; record <= INT32_MAX; ++record) {
      if (record >= list_end && start >= 2) {
        MetDamage(view.bank(), SlotFile(view, BankSlot::kReverseList), start,
                  "the run has no 0 before the end of the file");
      }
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
