// The main command loop: the eleven-line menu panel, the choice of a command by the command word
// in the chosen line, and the three commands of the shell itself (QUIT, DOS_SHELL, SYSTEM). The
// menu window stays open for the whole loop; every other command runs on its own windows and
// returns with the screen as it found it.
#pragma once

#include <array>
#include <string_view>

#include "app/app.h"

namespace velmorandet {

inline constexpr int kMenuLeft = 3, kMenuRight = 75, kMenuTop = 3;
inline constexpr std::string_view kMenuTitle = " VELMORANDET Personal Reference DataBank v1.0 ";
inline constexpr std::string_view kMenuFooter = "  Enter - select command line";

// The menu lines as printed (all but the last end in "\n\r").
extern const std::array<std::string_view, 11> kMainMenuLines;

// What a command asks of the loop: go on, or end the program with an exit status (>= 0).
inline constexpr int kContinueLoop = -1;

// Opens the menu panel into app.main_menu, prints the lines from row 2 and puts the cursor on
// column 1, row 2. The panel stays open for the loop (QUIT and SYSTEM close it). Returns 1; 0
// when it cannot be opened.
int OpenMainMenu(App& app);
// Runs the selector until Enter on a line that holds a command word; returns the word. Other
// keys and Esc only restart the selection.
std::string_view ChooseCommand(Ui& ui);
// The first command word found in line, in the loop's search order; "" when none.
std::string_view FindCommandWord(std::string_view line);
// Runs the command of word: kContinueLoop, or the program's exit status.
int RunCommand(App& app, std::string_view word);

// The loop itself, from opening the menu to QUIT or SYSTEM; returns the exit status.
int MainLoop(App& app);

// DOS_SHELL: a black full-screen window, the terminal handed to app.shell and taken back, then
// the menu window closed and opened anew (the window stack as deep as before). Nothing at all
// when the shell's window cannot be opened.
void DosShell(App& app);
// The program's last screen: background 0 over the whole screen, cleared and shown.
void ClearScreenAtEnd(Ui& ui);

// QUIT: closes the print file, the menu and the window below it, the journal slots and the map
// file, and clears the screen. Returns exit status 0.
int Quit(App& app);

}  // namespace velmorandet
