// The print file and its two layouts.
#pragma once

#include <cstdint>
#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

void TogglePrintFile(Session& session);    // open or close the print file
void ChooseOutputStyle(Session& session);  // style and field marks
void PrintReference(Session& session, std::int32_t r);
// Writes prefix and text to the print file, wrapped at 78 - prefix length.
void WrapField(Session& session, std::string_view prefix, std::string_view text);
// Closes the print file if open (QUIT).
void ClosePrintFile(Session& session);

}  // namespace velmorandet
