#include "ui/key_codes.h"

#include <cstring>
#include <initializer_list>

namespace velmorandet {
namespace {

// Scan codes of a US PC keyboard, by the unshifted and shifted characters of each key.
struct KeyRow {
  const char* unshifted;
  const char* shifted;
  std::uint8_t first_scan_code;
};

constexpr KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

}  // namespace

KeyCode KeyForChar(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  if (c == ' ') return 0x3920;
  for (const KeyRow& row : kRows) {
    for (const char* set : {row.unshifted, row.shifted}) {
      const char* found = std::strchr(set, c);
      if (c != '\0' && found != nullptr) {
        return static_cast<KeyCode>(((row.first_scan_code + (found - set)) << 8) | byte);
      }
    }
  }
  return byte;
}

}  // namespace velmorandet
