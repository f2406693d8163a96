// The abstract context search, exact or with mismatches allowed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

void AbstractContextSearch(Session& session);
// text starts at the place where the context's first character was found; returns the context's
// length when the place is accepted (after drawing the alignment), else 0.
int MatchWithMismatches(Session& session, std::string_view text, std::string_view context,
                        std::string& marks, std::int32_t reference, int allowance,
                        int position);

}  // namespace velmorandet
