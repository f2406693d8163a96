#include "bank/field_tables.h"

#include <algorithm>

#include "bank/int32_records.h"
#include "bank/record_access.h"
#include "bank/text_expansion.h"

namespace velmorandet {
namespace {

constexpr int kWordBytes = 4;

// The records of a file of 4-byte records (none for a missing file).
Int32Records WordsOf(const MappedFile* file) { return Int32Records(file); }

}  // namespace

ReferenceNumber ReferenceTableEnd(const Bank& bank, FieldKind kind) {
  BankView view(bank);
  OpenFileSet(view, 0, kind);
  return ReadableEndRecord(view, BankSlot::kValue, kWordBytes);
}

std::optional<ReferenceNumber> ReferenceTableBound(const Bank& bank, FieldKind kind) {
  BankView view(bank);
  OpenFileSet(view, 0, kind);
  const MappedFile* table = SlotFile(view, BankSlot::kValue);
  if (table == nullptr) return std::nullopt;
  const std::int64_t records = static_cast<std::int64_t>(table->size() / kWordBytes);
  const std::int64_t end = EndRecord(view, BankSlot::kValue);
  return static_cast<ReferenceNumber>(std::clamp<std::int64_t>(end, 1, records + 1));
}

ReferenceNumber ReadReferenceBound(const Bank& bank) {
  if (const auto bound = ReferenceTableBound(bank, kJournalReferences)) return *bound;
  if (const auto bound = ReferenceTableBound(bank, kIndexNames)) return *bound;
  return 2;
}

bool TextPointerSet::HoldsFar(TextPointer pointer) const {
  return std::binary_search(far_.begin(), far_.end(), pointer);
}

void TextPointerSet::Insert(TextPointer pointer) {
  if (pointer <= 0) return;
  if (pointer >= kBitmapPointers) {
    const auto at = std::lower_bound(far_.begin(), far_.end(), pointer);
    if (at != far_.end() && *at == pointer) return;
    far_.insert(at, pointer);
    ++count_;
    return;
  }
  const auto bit = static_cast<std::uint64_t>(pointer);
  if (bit / 64 >= words_.size()) words_.resize(bit / 64 + 1, 0);
  const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
  if ((words_[bit / 64] & mask) == 0) ++count_;
  words_[bit / 64] |= mask;
}

ReferenceValues::ReferenceValues(const Bank& bank, FieldKind kind)
    : bank_(&bank), multi_valued_(IsMultiValued(kind)) {
  BankView view(bank);
  OpenScanFiles(view, kind);
  table_ = SlotFile(view, BankSlot::kValue);
  lists_ = multi_valued_ ? SlotFile(view, BankSlot::kDictionary) : nullptr;
  end_ = ReadableEndRecord(view, BankSlot::kValue, kWordBytes);
  lists_end_ = WordsOf(lists_).At(1);
  if (bank.refuses_damage()) {
    texts_ = bank.FileOf(kind, FieldFile::kText);
    text_end_ = WordsOf(texts_).At(1);
  }
}

void ReferenceValues::CheckValue(const MappedFile* file, std::int64_t record,
                                 TextPointer value) const {
  if (texts_ != nullptr && (value < 2 || value >= text_end_)) {
    MetDamage(*bank_, file, record, "TextPointer " + OutsideOf(texts_, value, text_end_));
  }
}

std::int32_t ReferenceValues::TableRecord(ReferenceNumber r) const {
  if (r < 2 || r >= end_) return 0;
  return WordsOf(table_).At(r);
}

std::int64_t ReferenceValues::RunStart(ReferenceNumber r) const {
  const std::int32_t start = TableRecord(r);
  if (start >= 2 && start < lists_end_) return start;
  if (start != 0) MetDamage(*bank_, table_, r, "run start " + OutsideOf(lists_, start, lists_end_));
  return 0;
}

void ReferenceValues::MetRunEnd(std::int64_t start, std::int64_t s) const {
  if (s >= lists_end_) MetDamage(*bank_, lists_, start, "the run has no 0 before the end of the file");
}

void ReferenceValues::AppendValues(ReferenceNumber r, std::vector<TextPointer>& out) const {
  if (!multi_valued_) {
    const std::int32_t value = TableRecord(r);
    if (value != 0) {
      CheckValue(table_, r, value);
      out.push_back(value);
    }
    return;
  }
  const std::int64_t start = RunStart(r);
  if (start == 0) return;
  const Int32Records lists = WordsOf(lists_);
  for (std::int64_t s = start;; ++s) {
    MetRunEnd(start, s);
    const std::int32_t value = lists.At(s);  // 0 past the end of the file
    if (value == 0) return;
    CheckValue(lists_, s, value);
    out.push_back(value);
  }
}

bool ReferenceValues::HoldsAny(ReferenceNumber r, const TextPointerSet& pointers) const {
  if (!multi_valued_) {
    const std::int32_t value = TableRecord(r);
    if (value != 0) CheckValue(table_, r, value);
    return pointers.Holds(value);
  }
  const std::int64_t start = RunStart(r);
  if (start == 0) return false;
  const Int32Records lists = WordsOf(lists_);
  for (std::int64_t s = start;; ++s) {
    MetRunEnd(start, s);
    const std::int32_t value = lists.At(s);
    if (value == 0) return false;
    CheckValue(lists_, s, value);
    if (pointers.Holds(value)) return true;
  }
}

DictionaryObjects::DictionaryObjects(const Bank& bank, FieldKind kind) : view_(bank), kind_(kind) {
  OpenFileSet(view_, 2, kind);
  index_ = SlotFile(view_, BankSlot::kDictionary);
  end_ = ReadableEndRecord(view_, BankSlot::kDictionary, kWordBytes);
  texts_ = TextSourceOf(view_, BankSlot::kText);
  text_end_ = texts_.end_record;
}

TextPointer DictionaryObjects::PointerOf(ObjectNumber e) const {
  if (e < 2 || e >= end_) return 0;
  return WordsOf(index_).At(e);
}

void DictionaryObjects::TextOf(ObjectNumber e, std::string& dest) const {
  const TextPointer p = PointerOf(e);
  if ((p < 2 || p >= text_end_) && e >= 2 && e < end_) {
    MetDamage(view_.bank(), index_, e,
              "TextPointer " + OutsideOf(SlotFile(view_, BankSlot::kText), p, text_end_));
  }
  TextAt(p, dest);
}

bool DictionaryObjects::MayHold(ObjectNumber e, const CodedPiece& piece) const {
  return !piece.usable() || TextMayHold(texts_, kind_, PointerOf(e), piece);
}

void DictionaryObjects::TextAt(TextPointer p, std::string& dest) const {
  ExpandTextFrom(texts_, kind_, dest, p);
}

DictionarySearch DictionaryObjects::Find(std::string_view key) const {
  return FindInDictionary(view_, kind_, key);
}

TextPointerSet DictionaryObjects::PointersOf(std::span<const ObjectNumber> objects) const {
  TextPointerSet pointers;
  for (ObjectNumber e : objects) pointers.Insert(PointerOf(e));
  return pointers;
}

ReverseFiles::ReverseFiles(const Bank& bank, FieldKind kind) {
  BankView view(bank);
  if (OpenReverseIndex(view, kind) == 0) return;
  list_end_ = OpenReverseList(view, kind);
  present_ = list_end_ != 0;
  if (present_) index_ = SlotFile(view, BankSlot::kReverseIndex);
}

std::int64_t ReverseFiles::ReferenceCount(ObjectNumber e, ObjectNumber dictionary_end) const {
  if (!present_) return 0;
  const Int32Records index = WordsOf(index_);
  const std::int64_t start = index.At(e);
  const std::int64_t after =
      static_cast<std::int64_t>(e) + 1 == dictionary_end ? list_end_ : index.At(std::int64_t{e} + 1);
  return std::max<std::int64_t>(after - start - 1, 0);
}

}  // namespace velmorandet
