// Selection by a group of contexts (title, author, keyword), combined with AND. The dialogue keeps
// a title context (typed, "-" standing for any one character after the first) and an author and a
// keyword (each picked from its dictionary); F1 makes a first list of candidates from one context
// (author, else keyword, else title), removes the candidates that lack each further context, and
// merges what is left into the ReferenceBuffer.
//
// Candidates live in a GroupWorkingList of kGroupListSlots; the operations that fill it stop past
// kGroupListCapacity. During narrowing a kept candidate is marked by storing it negated, and the
// list is then compacted (marked entries kept in order, sign restored, the others dropped).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

inline constexpr int kGroupListSlots = 16000;
inline constexpr int kGroupListCapacity = 15998;
inline constexpr int kTitleContextCapacity = 79;

void GroupContextSelection(Session& session);
// The references whose title holds the context (titles searched in the dictionary, then
// converted), written to dest; 0 when nothing matched.
int TitleContextSelection(Session& session, std::string_view context, FieldKind kind,
                          std::span<std::int32_t> dest, int capacity);
// Marks (negates) the candidates whose title holds the context; returns count unchanged.
// Candidates not reached before Esc stay unmarked.
int TitleContextCheck(Session& session, std::string_view context, FieldKind kind,
                      std::span<std::int32_t> candidates, int count);

}  // namespace velmorandet
