// The bridge to the converter library (bibutils): it reads BibTeX, RIS, MEDLINE text and PubMed
// XML into records of tagged fields (its internal representation: "TITLE" at level 0 is the
// title, at level 1 the journal; "AUTHOR" values are "Family|Given|Given||Suffix"; "PAGES:START",
// "PARTDATE:YEAR", "KEYWORD", "ABSTRACT", "PMID", "DOI", "REFNUM" the citation key ...), and
// writes such records as BibTeX, RIS or MEDLINE text. Only this component includes the library's
// headers.
//
// The library writes its warnings to standard error; while it reads or writes, standard error is
// caught in a temporary file and the warnings are handed back, one per message, without the
// program name the library puts in front. Not for use from several threads at once.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/input_format.h"

namespace velmorandet {

struct TaggedField {
  std::string tag;
  std::string value;
  int level = 0;  // 0 the reference itself, 1 its host (the journal), 2 a series
};

using TaggedRecord = std::vector<TaggedField>;

struct TaggedRead {
  bool ok = false;  // false: the library failed (error set)
  std::string error;
  std::vector<TaggedRecord> records;  // in file order
  std::vector<std::string> warnings;  // the library's messages
};

// Reads contents, in format (any but kLines), with the library. Titles are not split at colons.
TaggedRead ReadTaggedRecords(std::string_view contents, ReferenceFormat format);

// Writes records to out in format (kBibtex, kRis or kMedline), ASCII, without a byte-order
// mark. False with *error set when the library or the output fails.
bool WriteTaggedRecords(const std::vector<TaggedRecord>& records, ReferenceFormat format,
                        std::FILE* out, std::vector<std::string>* warnings, std::string* error);

// The first value of tag at level (any level for -1), or "".
std::string_view FindTagged(const TaggedRecord& record, std::string_view tag, int level = -1);

}  // namespace velmorandet
