// The abstract context search: every abstract of the bank is expanded once and searched for a
// context, either exactly ("-" after the first character standing for any one character) or with
// mismatches allowed (single differing characters between equal ones, at least 70 per cent
// identity, shown as an alignment). Every reference whose abstract holds the context is appended
// to the ReferenceBuffer once; the search stops after the entry that makes it hold more than
// kBufferCapacity references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

void AbstractContextSearch(Session& session);
// text starts at the place where the context's first character was found; position is that
// place counted from 1. Accepts the place when, with at most allowance differing characters in a
// row, the context's characters meet the text's and e * 10 / L >= 7 (e the literally equal
// characters, L the context's length). Fills marks ("*" where equal, else a blank) and draws the
// alignment at row 14 of the current window. Returns L when accepted, else 0.
int MatchWithMismatches(Session& session, std::string_view text, std::string_view context,
                        std::string& marks, std::int32_t reference, int allowance,
                        int position);

}  // namespace velmorandet
