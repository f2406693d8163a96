// Where a search context stands in a text: as a plain substring, or with "-" after the first
// character standing for any one character (the group and abstract searches). Letters a to z
// match in either case, on both sides (base/ascii_fold.h). A matcher keeps a buffer for the folded
// text, so each thread of a scan uses its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bank/coded_piece.h"
#include "bank/field_kind.h"

namespace velmorandet {

enum class ContextRule { kSubstring, kWildcard };

// A context prepared once for many texts.
class ContextMatcher {
 public:
  ContextMatcher(std::string_view context, ContextRule rule);

  // Offset of the first place in text where the context stands, or std::string_view::npos. An
  // empty context stands nowhere under kWildcard and at offset 0 under kSubstring.
  std::size_t Find(std::string_view text) const;
  bool Holds(std::string_view text) const { return Find(text) != std::string_view::npos; }
  const std::string& context() const { return context_; }
  ContextRule rule() const { return rule_; }

 private:
  std::string context_;  // folded
  ContextRule rule_;
  mutable std::string folded_text_;
};

// The piece of the matcher's context that shows in the code bytes of every text of kind that
// holds the context (bank/coded_piece.h).
CodedPiece CodedPieceOf(FieldKind kind, const ContextMatcher& matcher);

}  // namespace velmorandet
