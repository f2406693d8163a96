#include "bank/slot_scope.h"

namespace velmorandet {

SlotScope::~SlotScope() {
  while (count_ > 0) {
    const Kept& kept = kept_[--count_];
    view_.slots_[static_cast<int>(kept.slot)] = kept.file;
  }
}

void SlotScope::Keep(std::initializer_list<BankSlot> slots) {
  for (const BankSlot slot : slots) {
    if (count_ < static_cast<int>(kept_.size())) kept_[count_++] = {slot, SlotFile(view_, slot)};
  }
}

SlotScope& SlotScope::FileSet(int set, FieldKind kind) {
  const bool fills_slots = kind == kAbstracts || HasReverseFiles(kind) ||
                           (kind == kJournalDictionaryAsDictionary && set == 2);
  if (fills_slots) {  // not the journal dictionary itself, nor a kind without files
    if (set == 0) {
      Keep({BankSlot::kValue});
    } else if (set == 1) {
      Keep({kind == kAbstracts ? BankSlot::kDictionary : BankSlot::kValue});
    } else if (set == 2) {
      Keep({BankSlot::kDictionary, BankSlot::kText});
    }
  }
  OpenFileSet(view_, set, kind);
  return *this;
}

SlotScope& SlotScope::ScanFiles(FieldKind kind) {
  Keep({BankSlot::kValue, BankSlot::kDictionary});
  OpenScanFiles(view_, kind);
  return *this;
}

SlotScope& SlotScope::ReversePair(FieldKind kind) {
  Keep({BankSlot::kReverseIndex, BankSlot::kReverseList});
  OpenReversePair(view_, kind);
  return *this;
}

}  // namespace velmorandet
