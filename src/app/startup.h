// Start-up, run once before the main loop: the window stack, the title, the bank and what it
// holds, ReferenceBound, the shared buffers and the bank map file.
//
// ReferenceBound is the EndRecord of so_rl0.ban. A bank without so_rl0.ban takes the EndRecord
// of ind0.ban instead, and one without either has no references (ReferenceBound 2). The bound
// never exceeds the records its file really holds, so a damaged header cannot make the bank
// look larger than it is.
#pragma once

#include <cstdint>

#include "app/app.h"

namespace velmorandet {

inline constexpr int kStartUpWaitMs = 2000;

// Returns kStartUpDone when the main loop may begin, else the program's exit status (1 without
// a bank, without the window save area, or when the user leaves a too small terminal with Esc;
// 3 when the shared buffers cannot be had); the message for after the terminal is restored is
// then in app.exit_output or app.exit_error.
inline constexpr int kStartUpDone = -1;
int StartUp(App& app);

// The screens need a terminal of at least 80 x 25 cells. On a smaller one this says so at the
// top left, in lines short enough for a small terminal, and waits, reading the size again after
// every input and every kResizePollMs, until the terminal is large enough (1) or Esc is pressed
// (0). Other keys are consumed and ignored. Returns 1 at once when the size is enough.
inline constexpr int kResizePollMs = 250;
int AwaitScreenSize(Ui& ui);

// Opens bank1.map of the bank directory read-only into session.map; sets MapAvailable when it
// could be opened as a regular file (a FIFO or a device there is no map).
void OpenBankMap(BrowseSession& session);

}  // namespace velmorandet
