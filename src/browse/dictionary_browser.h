// SHOW_DICTIONARY and the dictionary browser, in to-buffer mode and in pick mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "buffer/session.h"

namespace velmorandet {

enum class DictionaryMode { kToBuffer, kPick };

void ShowDictionary(Session& session);  // SHOW_DICTIONARY
// Pick mode: the chosen row's text as SelectLine returns it and *object = its ObjectNumber, or
// std::nullopt (*object = -1 on Esc; unchanged when the field is absent).
std::optional<std::string> BrowseDictionary(Session& session, FieldKind kind, DictionaryMode mode,
                                            std::int32_t* object);

}  // namespace velmorandet
