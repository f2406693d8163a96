// Reads the line format that the print file's "VizAzerIef-like Format" writes: "ID", "RA", "RT",
// "RL", "KW", "AB" (and "CC") lines, each a two-letter code and three blanks, continuation lines
// that start with blanks, "//" ending each reference. Authors are separated by "," and end with
// ";"; keywords are separated by ";". UTF-8 input is transliterated to ASCII.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "mkbank/bank_builder.h"

namespace velmorandet {

struct ParseReport {
  std::string error;           // "file:line: message" on failure
  int untransliterated = 0;    // characters that could not be mapped to ASCII
};

// Appends the references of one input file to refs. False on bad input (report->error set).
bool ParseReferences(std::istream& in, const std::string& file_name,
                     std::vector<SourceReference>* refs, ParseReport* report);
// Gives every reference without an ID one made from the first author's surname and the year,
// unique; fails on a duplicate ID ("file:line: duplicate ID X").
bool AssignIndexNames(std::vector<SourceReference>* refs, const std::string& file_name,
                      std::string* error);

}  // namespace velmorandet
