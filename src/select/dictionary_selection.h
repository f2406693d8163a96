// SELECT_REF: the " Select Reference Field " menu and the selection by a dictionary context.
#pragma once

#include "buffer/session.h"

namespace velmorandet {

void SelectRef(Session& session);  // SELECT_REF
void SelectByDictionaryContext(Session& session, int kind);

}  // namespace velmorandet
