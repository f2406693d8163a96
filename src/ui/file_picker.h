// The file picker: a mask corrected in a panel, then a list of the current directory's matching
// files to choose from. Draws through the window manager and reads through the input loop.
#pragma once

#include <string>
#include <string_view>

#include "ui/ui.h"

namespace velmorandet {

// File picker over the regular, non-hidden files of the current directory: the user corrects
// the mask (shell wildcards, any case; "*.*" and a mask that matches nothing list every file),
// then chooses from a list sorted by name. A typed name that alone matches, in any case, is taken
// without the list. path receives the chosen file's real name, or "" on Esc or when the
// directory has no file.
void PickFile(Ui& ui, std::string_view title, std::string_view mask, std::string& path);

}  // namespace velmorandet
