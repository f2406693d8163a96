// The main-menu commands that look at or edit the ReferenceBuffer directly.
#pragma once

#include "buffer/reference_picker.h"
#include "buffer/session.h"

namespace velmorandet {

void ShowBuffer(Session& session);    // SHOW_BUFFER
// CHANGE_BUFFER; map: what its dialogs offer on Enter ("No maps found!" when null or unavailable).
void ChangeBuffer(Session& session, ReferencePicker* map = nullptr);
void ClearBuffer(Session& session);   // CLEAR_BUFFER
// The " Buffer " window of SHOW_BUFFER on a non-empty buffer, until Esc (also used at the end of
// the group selection).
void ShowBufferWindow(Session& session);

}  // namespace velmorandet
