// Joining short texts inside the storage layer (file names, word-table entries).
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

// a + b + c, built by appending (operator+ chains draw a false -Wrestrict warning from GCC 12).
inline std::string Joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  text.append(a).append(b).append(c);
  return text;
}

}  // namespace velmorandet
