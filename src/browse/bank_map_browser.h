// The bank map browser: one cell per ReferenceNumber, 900 to a page, read page by page from the
// bank map file; show, add and remove references from the map.
#pragma once

#include <cstdint>
#include <span>

#include "browse/browse_session.h"
#include "buffer/reference_picker.h"

namespace velmorandet {

// Returns how many numbers were added with Ins (each written to out in order; out[0] is set to 0
// on opening). Callers pass room = 2000 - buffer count and call it only with a bank map.
int BrowseBankMap(BrowseSession& session, std::span<std::int32_t> out, int room);

// The bank map as the add dialog of CHANGE_BUFFER offers it.
class BankMapPicker : public ReferencePicker {
 public:
  explicit BankMapPicker(BrowseSession& session) : session_(session) {}
  bool Available() const override { return session_.map.available; }
  int Pick(std::span<std::int32_t> out, int room) override;

 private:
  BrowseSession& session_;
};

}  // namespace velmorandet
