// The print file and its two layouts. The print file (IoSession::print) is opened for appending
// from the I/O menu and stays open across commands until the menu closes it or QUIT does
// (ClosePrintFile). Its lines end with CR LF. A file of the bank, or a new name that would become
// one, is never opened: the bank is read-only.
//
// "VizAzerIef-like Format": for each marked field present in the bank an "ID", "RA", "RT", "RL",
// "KW" or "AB" line, wrapped by WrapField, then "//". "Paper References List": the authors (the
// last two joined by " and "), the title without double quotes and the journal, each wrapped,
// then an empty line.
//
// Both layouts are made from the reference's texts by search/reference_text.h (which also gives
// AppendWrappedField), so that other writers of the line layout write the same bytes.
//
// Output is checked: PrintReference writes a reference in one piece and, when the write fails
// (a full disk, a failing device), shows " Output error! " and cuts the file back to its length
// before, so the file holds only whole references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/io_session.h"
#include "search/reference_text.h"

namespace velmorandet {

void TogglePrintFile(IoSession& session);    // open or close the print file
void ChooseOutputStyle(IoSession& session);  // style and field marks
// Writes reference r in the current style. 1 when written; 0 when no print file is open
// (" Set i/o file please ! ") or the write failed (" Output error! ").
int PrintReference(IoSession& session, std::int32_t r);
// Writes prefix and text to the print file, wrapped at 78 - prefix length.
void WrapField(IoSession& session, std::string_view prefix, std::string_view text);
// Closes the print file if open (QUIT).
void ClosePrintFile(IoSession& session);

}  // namespace velmorandet
