// The small dialogues every screen is made of: the two message windows, paged text, the (y/n)
// question and the line editor (the file picker is file_picker.h). All draw through the window
// manager and read KeyCodes through the input loop. Line input goes into a caller's std::string,
// which holds at most kLineCapacity (199) characters.
#pragma once

#include <string>
#include <string_view>

#include "ui/file_picker.h"
#include "ui/ui.h"

namespace velmorandet {

inline constexpr int kLineCapacity = 199;
inline constexpr int kAlertMs = 3000;  // a message window stays up to this long
inline constexpr int kNoticeMs = 300;

// Error or warning: one-row window at row 15, black with blinking light red; closes on a key or
// button (consumed) or after kAlertMs.
void ShowAlert(Ui& ui, std::string_view text);
// Confirmation: green with yellow; closes on a key or button (consumed) or after kNoticeMs.
void ShowNotice(Ui& ui, std::string_view text);
// Word-wrapped output into the top window from the cursor row, lines starting at window column
// indent + 1, pausing with "Continue?(Esc/Enter)" when the window is full.
void PageText(Ui& ui, int indent, int limit, std::string_view text);
// Prints "(y/n)->" and reads Y or N (either case) into *answer; returns the KeyCode, -1 on Esc.
int AskYesNo(Ui& ui, char* answer);
// Line editor at the cursor: the buffer's first n characters are already shown and the cursor
// stands after them. Always inserts; Left, Right, Backspace and Del edit, Enter ends. Takes no
// character past kLineCapacity or into the window's last column; keys without a character and
// control characters type nothing. Returns the length (the buffer then holds exactly the text),
// or -1 on Esc (the buffer holds what was typed).
int EditLine(Ui& ui, int n, std::string& buffer);
// EditLine on an empty buffer.
int InputLine(Ui& ui, std::string& buffer);
// Shows " " and the proposal; Enter accepts it, Left or Backspace edit it at its end, any other
// first key replaces it. Returns as EditLine.
int InputWithProposal(Ui& ui, std::string_view proposal, std::string& buffer);
}  // namespace velmorandet
