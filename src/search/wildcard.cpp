#include "search/wildcard.h"

#include <cstring>
#include <string>

#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

// Whether pattern matches the characters at text (at least pattern.size() of them), "-"
// matching any one character.
bool MatchesAt(const char* text, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '-' && pattern[i] != text[i]) return false;
  }
  return true;
}

}  // namespace

std::size_t WildcardFindFolded(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return std::string_view::npos;
  const std::string_view rest = pattern.substr(1);
  // Without a wildcard after the first character this is a plain substring search.
  if (rest.find('-') == std::string_view::npos) return text.find(pattern);
  if (text.size() < pattern.size()) return std::string_view::npos;
  const std::size_t last_place = text.size() - pattern.size();
  std::size_t from = 0;
  while (from <= last_place) {
    const void* hit = std::memchr(text.data() + from, pattern[0], last_place - from + 1);
    if (hit == nullptr) return std::string_view::npos;
    const std::size_t place = static_cast<const char*>(hit) - text.data();
    if (MatchesAt(text.data() + place + 1, rest)) return place;
    from = place + 1;
  }
  return std::string_view::npos;
}

std::size_t WildcardFind(std::string_view text, std::string_view pattern) {
  return WildcardFindFolded(UpperAscii(text), UpperAscii(pattern));
}

}  // namespace velmorandet
