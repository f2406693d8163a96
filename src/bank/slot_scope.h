// A scope over a view's open-file slots: it opens file sets into the slots and, when it goes,
// gives every slot it changed back as it found it (closed when it was empty), in reverse order,
// so that no path out of a command leaves a slot open or takes away a slot its caller had open.
// The journal dictionary, which any open of kValue, kDictionary or kText brings in, stays open
// for the view's lifetime and is not given back by a scope.
#pragma once

#include <array>
#include <initializer_list>

#include "bank/bank.h"

namespace velmorandet {

class SlotScope {
 public:
  explicit SlotScope(BankView& view) : view_(view) {}
  ~SlotScope();
  SlotScope(const SlotScope&) = delete;
  SlotScope& operator=(const SlotScope&) = delete;

  // OpenFileSet(set, kind): set 0 fills kValue; set 1 kValue (kDictionary for the abstracts);
  // set 2 kDictionary and kText.
  SlotScope& FileSet(int set, FieldKind kind);
  // OpenScanFiles: the reference table into kValue and, for authors and keywords, the value
  // lists into kDictionary.
  SlotScope& ScanFiles(FieldKind kind);
  // OpenReversePair: kReverseIndex and kReverseList.
  SlotScope& ReversePair(FieldKind kind);

  BankView& view() const { return view_; }

 private:
  struct Kept {
    BankSlot slot;
    const MappedFile* file;
  };
  // Notes the slots' content before they are opened into.
  void Keep(std::initializer_list<BankSlot> slots);

  BankView& view_;
  std::array<Kept, kBankSlotCount * 2> kept_{};
  int count_ = 0;
};

}  // namespace velmorandet
