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
// - A field line whose code is not known is reported with its first word, cut to a short excerpt.
//   A line's faults (a NUL byte, bytes that are not UTF-8, a CR alone ending lines, a line past
//   the record limit) are reported with its number. A read error is reported as one.
// - The ID line's text is the index name: a trailing "(Velmorandet bank N ...)" is ignored, letters
//   are turned to upper case and the name is cut to 9 characters.
// - Authors are separated by "," (an interior ";" also separates them), the list's final ";" is
//   dropped; keywords are separated by ";". Blanks around each value are removed and empty values
//   dropped.
// - The PMID and DOI the CC line names ("PMID 123; DOI 10.1/x") and the year of the journal
//   reference are what duplicates are recognised by.
//
// A malformed reference (see ParseReferences) is skipped up to its "//" when the sink skips it.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/transliterate.h"
#include "mkbank/bank_builder.h"
#include "mkbank/index_names.h"

namespace velmorandet {

struct ParseReport {
  std::string error;  // "file:line: message" on failure
  TextCounts counts;  // characters transliterated, and those without an ASCII form
  int cut_ids = 0;    // index names longer than 9 characters, cut
  IdSet ids;          // the IDs read so far, of every file (one more is an error)
  // Threads that map the references (0: the machine's cores, at most 8); the references,
  // messages and counts are the same.
  int threads = 1;
};

// Takes each reference read, in input order; false (with *error set) stops the reading.
using ReferenceSink = std::function<bool(SourceReference&& ref, std::string* error)>;

// Reads the references of one input, each to sink. False on bad input (report->error set): a
// continuation line with no field line before it in its reference, a line whose code is not
// one of ID RA RT RL KW AB CC, a second ID line in one reference, an ID that an earlier
// reference (of this or an earlier file) already has, a reference with neither a title nor
// authors, text after the last "//", a line's fault; a read error ("file: read error"); a sink's
// refusal (its error).
bool ParseReferences(std::istream& in, const std::string& file_name, const ReferenceSink& sink,
                     ParseReport* report);
// The same, appending to refs (whose IDs count as read).
bool ParseReferences(std::istream& in, const std::string& file_name,
                     std::vector<SourceReference>* refs, ParseReport* report);
// Gives every reference without an ID one made from the first author's surname and the year,
// unique; fails on a duplicate ID ("file:line: duplicate ID X").
bool AssignIndexNames(std::vector<SourceReference>* refs, const std::string& file_name,
                      std::string* error);

}  // namespace velmorandet
