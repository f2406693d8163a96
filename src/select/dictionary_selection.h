// SELECT_REF: the " Select Reference Field " menu and the selection by a dictionary context.
// SelectByDictionaryContext asks for a context, collects the field's dictionary objects that hold
// it as a plain substring (a "-" is an ordinary character here), converts them to references
// (reverse files, or a scan of the reference tables) and merges those into the ReferenceBuffer.
#pragma once

#include "buffer/session.h"

namespace velmorandet {

void SelectRef(Session& session);  // SELECT_REF
// kind: 11, 13, 20 or 21.
void SelectByDictionaryContext(Session& session, FieldKind kind);

}  // namespace velmorandet
