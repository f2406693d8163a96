// Selection by a group of contexts (title, author, keyword), combined with AND.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

inline constexpr int kGroupListSlots = 16000;
inline constexpr int kGroupListCapacity = 15998;

void GroupContextSelection(Session& session);
int TitleContextSelection(Session& session, std::string_view context, int kind,
                          std::span<std::int32_t> dest, int capacity);
int TitleContextCheck(Session& session, std::string_view context, int kind,
                      std::span<std::int32_t> candidates, int count);

}  // namespace velmorandet
