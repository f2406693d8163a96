// A scope over the bank's open-file slots: it opens file sets into the slots and, when it goes,
// closes exactly the slots it opened, in reverse order, so that no path out of a command leaves
// a slot open. The journal dictionary, which any open of kValue, kDictionary or kText brings in,
// stays open for the whole run and is not closed by a scope.
#pragma once

#include <array>

#include "bank/bank.h"

namespace velmorandet {

class SlotScope {
 public:
  explicit SlotScope(Bank& bank) : bank_(bank) {}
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

  Bank& bank() const { return bank_; }

 private:
  void Note(BankSlot slot);

  Bank& bank_;
  std::array<BankSlot, kBankSlotCount * 2> opened_{};
  int count_ = 0;
};

}  // namespace velmorandet
