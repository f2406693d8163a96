// Reads the line format that the print file's "VizAzerIef-like Format" writes: "ID", "RA", "RT",
// "RL", "KW", "AB" (and "CC") lines, each a two-letter code and three blanks, continuation lines
// that start with blanks, "//" ending each reference. Authors are separated by "," and end with
// ";"; keywords are separated by ";". UTF-8 input is transliterated to ASCII.
//
// Details of the format as read here:
// - A field line is a two-letter code followed by blanks (or nothing); "AB " takes a single blank.
//   A second line with the same code in one reference continues that field (a second ID line is
//   an error). Lines that hold only blanks are skipped; CR LF line ends are accepted.
// - A continuation line is joined to its field with one blank. Where the line is indented exactly
//   as the print file indents it (five blanks, three for "AB") and the field so far ends with a
//   full stop, comma or hyphen, the print file broke the text there and the two parts are joined
//   without a blank, so a print file reads back into the texts it was made from.
// - The ID line's text is the index name: a trailing "(Velmorandet bank N ...)" is ignored, letters
//   are turned to upper case and the name is cut to 9 characters.
// - Authors are separated by "," (an interior ";" also separates them), the list's final ";" is
//   dropped; keywords are separated by ";". Blanks around each value are removed and empty values
//   dropped.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "mkbank/bank_builder.h"

namespace velmorandet {

struct ParseReport {
  std::string error;           // "file:line: message" on failure
  int untransliterated = 0;    // characters that could not be mapped to ASCII
  int cut_ids = 0;             // index names longer than 9 characters, cut
  // When set, called every few thousand lines with the number of lines read so far.
  std::function<void(long lines)> progress;
};

// Appends the references of one input file to refs. False on bad input (report->error set):
// a continuation line with no field line before it in its reference, a line whose code is not
// one of ID RA RT RL KW AB CC, a second ID line in one reference, an ID that an earlier
// reference (of this or an earlier file in refs) already has, a reference with neither a title
// nor authors, and text after the last "//".
bool ParseReferences(std::istream& in, const std::string& file_name,
                     std::vector<SourceReference>* refs, ParseReport* report);
// Gives every reference without an ID one made from the first author's surname and the year,
// unique; fails on a duplicate ID ("file:line: duplicate ID X").
bool AssignIndexNames(std::vector<SourceReference>* refs, const std::string& file_name,
                      std::string* error);

}  // namespace velmorandet
