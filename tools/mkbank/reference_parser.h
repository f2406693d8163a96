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
//   A reference that fails while one of its lines holds a CR before the line's end is reported as
//   a file whose line ends are not recognised (CR alone ends no line). A read error is reported
//   as one wherever it happens.
// - The ID line's text is the index name: a trailing "(Velmorandet bank N ...)" is ignored, letters
//   are turned to upper case and the name is cut to 9 characters.
// - Authors are separated by "," (an interior ";" also separates them), the list's final ";" is
//   dropped; keywords are separated by ";". Blanks around each value are removed and empty values
//   dropped.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mkbank/bank_builder.h"

namespace velmorandet {

// A set of index names, stored compactly (one block of text and a table of offsets) for the
// million IDs of a large input.
class IdSet {
 public:
  // True when id was not in the set yet (it is now).
  bool Insert(std::string_view id);

 private:
  std::string_view At(std::uint32_t k) const;
  void Grow();

  std::string text_;
  std::vector<std::size_t> starts_;      // where each id starts in text_; one more at the end
  std::vector<std::uint32_t> slots_;     // id + 1, or 0 for a free slot
};

struct ParseReport {
  std::string error;           // "file:line: message" on failure
  int untransliterated = 0;    // characters that could not be mapped to ASCII
  int cut_ids = 0;             // index names longer than 9 characters, cut
  // When set, called every few thousand lines with the number of lines read so far.
  std::function<void(long lines)> progress;
  IdSet ids;  // the IDs read so far, of every file (one more is an error)
  // Threads that read chunks of whole references side by side (0: the machine's cores, at most
  // 8). The references, messages and counts are the same; progress comes once per chunk.
  int threads = 1;
};

// Takes each reference read, in input order; false (with *error set) stops the reading.
using ReferenceSink = std::function<bool(SourceReference&& ref, std::string* error)>;

// Appends the references of one input file to refs. False on bad input (report->error set):
// a continuation line with no field line before it in its reference, a line whose code is not
// one of ID RA RT RL KW AB CC, a second ID line in one reference, an ID that an earlier
// reference (of this or an earlier file in refs) already has, a reference with neither a title
// nor authors, and text after the last "//"; a read error ("file: read error").
bool ParseReferences(std::istream& in, const std::string& file_name,
                     std::vector<SourceReference>* refs, ParseReport* report);
// The same, giving each reference to sink; a sink's refusal is the error (report->error).
bool ParseReferences(std::istream& in, const std::string& file_name, const ReferenceSink& sink,
                     ParseReport* report);
// Gives every reference without an ID one made from the first author's surname and the year,
// unique; fails on a duplicate ID ("file:line: duplicate ID X").
bool AssignIndexNames(std::vector<SourceReference>* refs, const std::string& file_name,
                      std::string* error);

}  // namespace velmorandet
