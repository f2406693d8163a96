// The real terminal's key-sequence decoder, as a pure function: the bytes a terminal sends for
// keys and mouse reports in, the system's input events out. It knows the common VT100 and xterm
// sequences (terminal_mapping.h), the xterm mouse reports (the X10 form "Esc [ M" and three bytes,
// and the SGR form "Esc [ < b ; x ; y M/m"), characters typed with Alt (Esc, then the character),
// UTF-8 or single-byte characters, and whatever sequences the caller adds (the terminal
// description's own).
//
// A sequence may arrive in pieces. While more bytes may follow, a sequence cut off at the end of
// the bytes is left undecoded (consumed stops before it) for the caller to offer again with what
// comes next; once the terminal has paused (more_may_follow false: the escape delay has passed),
// the rest is decoded as it stands: a lone Esc is the Esc key, "Esc [" and "Esc O" are "[" and "O"
// typed with Alt, any other sequence cut short is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/key_codes.h"
#include "ui/terminal.h"

namespace velmorandet {

// A key sequence of the terminal description, recognised before the built-in ones.
struct NamedKeySequence {
  std::string_view bytes;
  KeyCode key;
};

struct KeyDecoderOptions {
  bool utf8 = true;  // characters are UTF-8; else each byte is its ISO 8859-1 character
  bool more_may_follow = false;
  int buttons = 0;  // the mouse buttons held before the bytes (bit 0 left, bit 1 right)
  std::span<const NamedKeySequence> named_sequences;
};

struct DecodedInput {
  std::vector<InputEvent> events;  // keys and pointer reports (positions in pointer units)
  std::size_t consumed = 0;        // bytes decoded; the rest start a sequence not yet complete
  int buttons = 0;                 // the mouse buttons held after the events
};

// Sequences longer than this are not waited for: they are dropped as cut short.
inline constexpr std::size_t kLongestKeySequence = 32;

DecodedInput DecodeKeys(std::span<const std::uint8_t> bytes, const KeyDecoderOptions& options);

}  // namespace velmorandet
