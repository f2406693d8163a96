// LIST_BUFFER: the distinct values of one field over the buffered references, paged.
#pragma once

#include "buffer/session.h"

namespace velmorandet {

void ListBuffer(Session& session);  // LIST_BUFFER

}  // namespace velmorandet
