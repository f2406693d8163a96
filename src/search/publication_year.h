// The publication year of a reference, as the year searches and the year order take it: the
// four-digit number in the last pair of parentheses of its journal reference
// ("FEBS Lett. 246:39-43(1989)" is 1989, "Cell 5:1-9(Jan 1990)" is 1990). A journal reference
// whose last pair of parentheses holds no four-digit number (or that has none) gives no year.
#pragma once

#include <optional>
#include <string_view>

namespace velmorandet {

std::optional<int> PublicationYear(std::string_view journal);

}  // namespace velmorandet
