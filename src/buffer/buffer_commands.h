// The main-menu commands that look at or edit the ReferenceBuffer directly.
#pragma once

#include "buffer/session.h"

namespace velmorandet {

void ShowBuffer(Session& session);    // SHOW_BUFFER
void ChangeBuffer(Session& session);  // CHANGE_BUFFER
void ClearBuffer(Session& session);   // CLEAR_BUFFER
// The " Buffer " window of SHOW_BUFFER on a non-empty buffer, until Esc (also used at the end of
// the group selection).
void ShowBufferWindow(Session& session);

}  // namespace velmorandet
