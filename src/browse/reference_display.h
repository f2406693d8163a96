// SHOW_OBJECT and the reference window: one reference with its fields, its abstract on F1, and
// the print question when a print file is open.
#pragma once

#include <cstdint>
#include <string_view>

#include "browse/browse_session.h"

namespace velmorandet {

void ShowObject(BrowseSession& session);  // SHOW_OBJECT
// number != 0: that reference; number == 0: the reference whose index name is text.
void ShowReference(BrowseSession& session, std::string_view text, std::int32_t number);
void ShowAbstract(BrowseSession& session, std::int32_t number);

}  // namespace velmorandet
