// The first stage of the dictionary selections: every object of one field's dictionary is read
// and tested for a context, and the ObjectNumbers of the matching objects are collected in the
// session's ObjectList (from slot 0, at most kBufferCapacity + 1 of them). Also the lines that
// the selection panels show about the context and the stage of the work.
#pragma once

#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

struct ObjectSearchStyle {
  bool wildcard = false;           // "-" after the first character stands for any one character
  void (*click)(Ui&) = nullptr;    // sounded for each matching object
  const char* hit_format = "";     // printf format of a hit line, with its number and its text
};

// Scans the dictionary of kind in ObjectNumber order with a result window and a progress map
// (both closed again), writing one hit line per matching object. Stops on Esc, and after the
// overflow warning once more than kBufferCapacity objects match. Returns the number collected.
int SearchDictionaryObjects(Session& session, FieldKind kind, std::string_view context,
                            const ObjectSearchStyle& style);

// Row 3: " Context:  <context> "; rows 5-6: " Search:" / " Dictionary OBJECTS".
void ShowSearchStage(Ui& ui, std::string_view context);
// Rows 5-6: " Convert:" / " Dictionary OBJECTS -> Reference NUMBERS".
void ShowConvertStage(Ui& ui);
// The typed context as the searches use it: a to z upper-cased, cut to capacity characters.
std::string SearchContext(std::string_view typed, std::size_t capacity);

}  // namespace velmorandet
