// A check of BibTeX entries' braces, made before the converter library reads a file: the library
// takes an entry whose braces do not balance as running on into the next ones and reads them
// into a single wrong reference, without a word.
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

// "" when every entry's braces balance; else "LINE: message" for the first entry that does not
// (a closing brace with none open, or an entry still open where the next "@" entry begins at the
// start of a line or the text ends). Braces escaped with a backslash do not count.
std::string UnbalancedBibtexEntry(std::string_view text);

}  // namespace velmorandet
