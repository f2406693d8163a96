#include "bank/slot_scope.h"

namespace velmorandet {

SlotScope::~SlotScope() {
  while (count_ > 0) CloseSlot(bank_, opened_[--count_]);
}

void SlotScope::Note(BankSlot slot) {
  if (count_ < static_cast<int>(opened_.size())) opened_[count_++] = slot;
}

SlotScope& SlotScope::FileSet(int set, FieldKind kind) {
  OpenFileSet(bank_, set, kind);
  const bool fills_slots = kind == kAbstracts || HasReverseFiles(kind) ||
                           (kind == kJournalDictionaryAsDictionary && set == 2);
  if (!fills_slots) return *this;  // the journal dictionary itself, or a kind without files
  if (set == 0) {
    Note(BankSlot::kValue);
  } else if (set == 1) {
    Note(kind == kAbstracts ? BankSlot::kDictionary : BankSlot::kValue);
  } else if (set == 2) {
    Note(BankSlot::kDictionary);
    Note(BankSlot::kText);
  }
  return *this;
}

SlotScope& SlotScope::ScanFiles(FieldKind kind) {
  OpenScanFiles(bank_, kind);
  Note(BankSlot::kValue);
  Note(BankSlot::kDictionary);
  return *this;
}

SlotScope& SlotScope::ReversePair(FieldKind kind) {
  OpenReversePair(bank_, kind);
  Note(BankSlot::kReverseIndex);
  Note(BankSlot::kReverseList);
  return *this;
}

}  // namespace velmorandet
