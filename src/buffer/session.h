// The working state every screen reads and changes, owned by the application object and passed
// by reference: the interface, the screens' view of the bank, the ReferenceBound start-up read,
// the ReferenceBuffer and the two work lists. The layers above keep their own state beside it
// (io/io_session.h: the print file; browse/browse_session.h: the bank map). A test makes a fresh
// one over fakes.
#pragma once

#include <cstdint>

#include "bank/bank.h"
#include "buffer/reference_buffer.h"
#include "ui/ui.h"

namespace velmorandet {

// The alert of a screen that needs a field the bank does not hold.
inline constexpr const char* kUnavailableField = " Unavailable in Your bank configuration...";

struct Session {
  Session(Ui& ui_in, const Bank& bank_in) : ui(ui_in), bank(bank_in) {}

  Ui& ui;
  BankView bank;  // the screens' view of the bank: their slots

  std::int32_t reference_bound = 2;  // ReferenceBound: valid numbers are 2 .. bound-1
  ReferenceBuffer buffer;
  WorkList object_list{};            // ObjectList
  WorkList intermediate_buffer{};    // IntermediateBuffer

  bool ValidReference(std::int32_t n) const { return n >= 2 && n < reference_bound; }
};

}  // namespace velmorandet
