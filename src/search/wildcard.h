// Pattern search of the group and abstract searches: "-" in the pattern (after its first
// character) matches any one character; the first character is compared literally. Letters a
// to z match in either case (base/ascii_fold.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace velmorandet {

// Offset of the first match of pattern in text, or std::string_view::npos. An empty pattern
// matches nowhere.
std::size_t WildcardFind(std::string_view text, std::string_view pattern);
// The same for a text and a pattern whose letters are already folded (FoldInto): no copy made.
std::size_t WildcardFindFolded(std::string_view folded_text, std::string_view folded_pattern);

}  // namespace velmorandet
