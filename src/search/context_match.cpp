#include "search/context_match.h"

#include "search/wildcard.h"

namespace velmorandet {

ContextMatcher::ContextMatcher(std::string_view context, ContextRule rule)
    : context_(context), rule_(rule) {}

std::size_t ContextMatcher::Find(std::string_view text) const {
  return rule_ == ContextRule::kWildcard ? WildcardFind(text, context_) : text.find(context_);
}

}  // namespace velmorandet
