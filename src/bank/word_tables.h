// The built-in word tables of the stored-text code: entry i of a field's table is the text of
// code byte 127 + i. Abstracts (0) 118 entries, index names (10) 69, titles (11) 119, journal
// references (13) 125, authors (20) 55, keywords (21) 15; every other kind has none.
#pragma once

#include <string_view>
#include <vector>

#include "bank/field_kind.h"

namespace velmorandet {

// The table of a field kind (empty for kinds without one).
const std::vector<std::string_view>& WordTable(FieldKind kind);

}  // namespace velmorandet
