#include "bank/dictionary.h"

#include "bank/record_access.h"
#include "bank/text_expansion.h"
#include "base/ascii_fold.h"

namespace velmorandet {
namespace {
int CompareBytes(std::string_view a, std::string_view b, bool fold) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (fold) {
      x = FoldByte(x);
      y = FoldByte(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}
}  // namespace
int CompareDictionary(std::string_view a, std::string_view b) {
  const int folded = CompareBytes(a, b, true);
  return folded != 0 ? folded : CompareBytes(a, b, false);
}
void ReadObjectText(const BankView& view, FieldKind kind, std::string& dest, std::int32_t e,
                    std::int32_t& scratch) {
  dest.clear();
  scratch = EndRecord(view, BankSlot::kDictionary);
  if (e < 2 || e >= scratch) return;
  scratch = ReadInt32(view, BankSlot::kDictionary, e);
  ExpandText(view, kind, dest, scratch);
}

DictionarySearch FindInDictionary(const BankView& view, FieldKind kind, std::string_view key) {
  DictionarySearch search;
  std::string text;
  const auto compare_with = [&](std::int32_t e) {
    ReadObjectText(view, kind, text, e, search.scratch);
    return CompareDictionary(key, text);
  };
  const auto found_at = [&](std::int32_t e) {
    search.not_found = 0;
    search.position = e;
    return search;
  };
  const std::int32_t end_record = EndRecord(view, BankSlot::kDictionary);
  if (end_record < 3) return search;  // empty dictionary: position 2
  std::int32_t lo = 2;
  std::int32_t hi = end_record - 1;

  int order = compare_with(lo);
  if (order < 0) return search;
  if (order == 0) return found_at(lo);
  order = compare_with(hi);
  if (order > 0) {
    search.position = end_record;
    return search;
  }
  if (order == 0) return found_at(hi);

  // Here object lo sorts before the key and object hi after it.
  while (true) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (mid == lo) {
      search.position = mid + 1;
      return search;
    }
    order = compare_with(mid);
    if (order == 0) return found_at(mid);
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
}

namespace {

// The first reference of run `position` of the reverse files (both slots open), or 0.
std::int32_t FirstReferenceOfRun(const BankView& view, std::int32_t position) {
  if (position >= EndRecord(view, BankSlot::kReverseIndex)) return 0;
  const std::int32_t start = ReadInt32(view, BankSlot::kReverseIndex, position);
  const std::int32_t list_end = EndRecord(view, BankSlot::kReverseList);
  if (start < 2 || start >= list_end) {
    MetDamage(view.bank(), SlotFile(view, BankSlot::kReverseIndex), position,
              "run start " + OutsideOf(SlotFile(view, BankSlot::kReverseList), start, list_end));
  }
  return ReadInt32(view, BankSlot::kReverseList, start);
}

// The first reference whose ind0.ban record (kValue) is text_pointer, or 0.
std::int32_t ScanIndexTable(const BankView& view, std::int32_t text_pointer) {
  const std::int32_t end = ReadableEndRecord(view, BankSlot::kValue, 4);
  for (std::int32_t r = 2; r < end; ++r) {
    if (ReadInt32(view, BankSlot::kValue, r) == text_pointer) return r;
  }
  return 0;
}

}  // namespace

ReferenceNumber FindReferenceByIndex(const Bank& bank, std::string_view key) {
  BankView view(bank);
  OpenFileSet(view, 2, kIndexNames);
  const DictionarySearch search = FindInDictionary(view, kIndexNames, key);
  if (search.not_found != 0) return 0;
  OpenReversePair(view, kIndexNames);
  if (SlotOpen(view, BankSlot::kReverseIndex) && SlotOpen(view, BankSlot::kReverseList)) {
    return FirstReferenceOfRun(view, search.position);
  }
  OpenFileSet(view, 0, kIndexNames);
  return ScanIndexTable(view, search.scratch);
}

}  // namespace velmorandet
