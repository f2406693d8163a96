// Selection by a group of contexts (title, author, keyword), combined with AND, on the screen.
// The dialogue keeps a title context (typed, "-" standing for any one character after the first)
// and an author and a keyword (each picked from its dictionary); F1 runs the engine's group
// selection with each of its steps shown in its own panel, and merges what is left into the
// ReferenceBuffer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "buffer/session.h"
#include "search/group_query.h"

namespace velmorandet {

inline constexpr int kTitleContextCapacity = 79;

void GroupContextSelection(Session& session);
// The references whose title holds the context (titles searched in the dictionary, then
// converted), written to dest; 0 when nothing matched.
int TitleContextSelection(Session& session, std::string_view context, FieldKind kind,
                          std::span<ReferenceNumber> dest, int capacity);
// Marks (negates) the candidates whose title holds the context; returns count unchanged.
// Candidates not reached before Esc stay unmarked.
int TitleContextCheck(Session& session, std::string_view context, FieldKind kind,
                      std::span<ReferenceNumber> candidates, int count);

}  // namespace velmorandet
