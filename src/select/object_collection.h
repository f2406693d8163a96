// The first stage of the dictionary selections on the screen: the engine's dictionary-context
// search of one field, shown in a result window with one hit line per matching object and a
// progress map, Esc stopping it; the matching ObjectNumbers go to the session's ObjectList (from
// slot 0, at most kBufferCapacity + 1 of them). Also the lines that the selection panels show
// about the context and the stage of the work.
#pragma once

#include <string_view>

#include "buffer/session.h"
#include "search/context_match.h"

namespace velmorandet {

struct ObjectSearchStyle {
  ContextRule rule = ContextRule::kSubstring;
  void (*click)(Ui&) = nullptr;  // sounded for each matching object
  const char* hit_format = "";   // printf format of a hit line, with its number and its text
};

// Scans the dictionary of kind in ObjectNumber order (result window and progress map closed
// again). Stops on Esc, and after the overflow warning once more than kBufferCapacity objects
// match. Returns the number collected.
int CollectMatchingObjects(Session& session, FieldKind kind, std::string_view context,
                           const ObjectSearchStyle& style);

// Row 3: " Context:  <context> "; rows 5-6: " Search:" / " Dictionary OBJECTS".
void ShowSearchStage(Ui& ui, std::string_view context);
// Rows 5-6: " Convert:" / " Dictionary OBJECTS -> Reference NUMBERS".
void ShowConvertStage(Ui& ui);
// The typed context as the searches use it: a to z upper-cased, cut to capacity characters.
std::string SearchContext(std::string_view typed, std::size_t capacity);

}  // namespace velmorandet
