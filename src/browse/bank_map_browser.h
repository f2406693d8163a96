// The bank map browser: one cell per ReferenceNumber, 900 to a page, read page by page from the
// bank map file; show, add and remove references from the map.
#pragma once

#include <cstdint>
#include <span>

#include "buffer/session.h"

namespace velmorandet {

// Returns how many numbers were added with Ins (each written to out in order; out[0] is set to 0
// on opening). Callers pass room = 2000 - buffer count and call it only with a bank map.
int BrowseBankMap(Session& session, std::span<std::int32_t> out, int room);

}  // namespace velmorandet
