// A search of a field's stored texts in their code bytes, without decoding them. Code bytes 1 to
// 126 stand for themselves; a word code stands for a table entry, and those are the only other
// sources of characters in a text without escapes and without 0 bytes. A piece of a search
// context that no table entry can overlap in any text holding the context (whatever the entry's
// place there) is therefore, in every such text, a run of plain code bytes: a text whose code
// lacks the piece (letters a to z folded) cannot hold the context. A text whose code holds an
// escape or a 0 byte is always a candidate (its journal names, or the nothing a 0 gives, could
// join the piece). So CodedPiece tells which texts need decoding at all, never wrongly which
// do not.
#pragma once

#include <string>
#include <string_view>

#include "bank/field_kind.h"

namespace velmorandet {

class CodedPiece {
 public:
  // The longest such piece of context (its letters a to z taken as A to Z) in the texts of kind,
  // when dash_is_wildcard a "-" after its first character standing for any character; none
  // (unusable) when no piece of two characters or more is safe.
  static CodedPiece ForContext(FieldKind kind, std::string_view context, bool dash_is_wildcard);

  bool usable() const { return !piece_.empty(); }
  const std::string& piece() const { return piece_; }
  // False when code (a text's code bytes) cannot decode to a text holding the context; always
  // true when the piece is unusable.
  bool MayHold(std::string_view code) const;

 private:
  std::string piece_;  // upper case
};

}  // namespace velmorandet
