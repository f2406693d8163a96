// The abstract context search on the screen: the engine's search of every abstract, exactly or
// with mismatches allowed (shown as an alignment), with the work counters, a progress map and Esc
// to stop. Every reference whose abstract holds the context is appended to the ReferenceBuffer
// once; the search stops after the entry that makes it hold more than kBufferCapacity references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

void AbstractContextSearch(Session& session);
// The engine's mismatch rule at one place (text starts where the context's first character was
// found; position is that place counted from 1), and when it accepts the place the alignment
// drawn at row 14 of the current window. Returns the context's length when accepted, else 0.
int MatchWithMismatches(Session& session, std::string_view text, std::string_view context,
                        std::string& marks, ReferenceNumber reference, int allowance,
                        int position);

}  // namespace velmorandet
