#include "search/context_match.h"

#include "base/ascii_fold.h"
#include "search/wildcard.h"

namespace velmorandet {

ContextMatcher::ContextMatcher(std::string_view context, ContextRule rule)
    : context_(UpperAscii(context)), rule_(rule) {}

std::size_t ContextMatcher::Find(std::string_view text) const {
  FoldInto(text, folded_text_);
  const std::string_view folded = folded_text_;
  return rule_ == ContextRule::kWildcard ? WildcardFindFolded(folded, context_)
                                         : folded.find(context_);
}

CodedPiece CodedPieceOf(FieldKind kind, const ContextMatcher& matcher) {
  return CodedPiece::ForContext(kind, matcher.context(), matcher.rule() == ContextRule::kWildcard);
}

}  // namespace velmorandet
