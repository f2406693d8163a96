// Reads reference files of any known format into the references the bank builder takes, merges
// duplicates and gives every reference its index name.
//
// Per input: the format is --from's, else recognised (formats/input_format.h). The line format
// goes through the builder's own parser; the others through the converter library
// (formats/tagged_library.h) and the mapping (formats/field_mapping.h). PubMed XML abstracts
// with labelled sections are taken from formats/pubmed_abstracts.h. A BibTeX entry whose braces
// do not balance is refused before the library sees it.
//
// Across inputs (Finish):
// - Duplicates among the records of the library's formats (same DOI, same PMID, or the same
//   normalised title, first author's surname and year) are merged into the first: its fields,
//   the missing ones filled from the later record. Each merge gives one note. References of the
//   line format are the user's own and are never merged.
// - Index names: the line format's IDs stand (a duplicate is an error); then, in input order,
//   the citation key (upper-case letters and digits, at most 9), else "PM" and the PMID where
//   that fits 9 characters; a name already taken is made unique and the rename noted; the rest
//   get the builder's name from the first author's surname and the year.
// - The cc field: "PMID n; DOI d" of the merged identifiers.
//
// Bad input (false, error "file: record N: ..." or "file:line: ..."): an unknown format, a file
// the library cannot read or in which it finds no reference, a record with neither a title nor
// authors, an unbalanced BibTeX brace, and the line format's own errors.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/input_format.h"
#include "mkbank/bank_builder.h"

namespace velmorandet {

struct ImportReport {
  std::string error;
  std::vector<std::string> notes;  // "file: record N: merged into ...", renames, warnings
  int read = 0;                    // references read, before merging
  int merged = 0;
  int renamed = 0;
  int transliterated = 0;  // characters given an ASCII form
  int dropped = 0;         // characters without one (written as '?')
  int cut_keys = 0;        // keys and IDs cut to 9 characters
  int without_title = 0;
  int without_authors = 0;
  bool library_formats = false;  // some input was read through the converter library
};

class Importer {
 public:
  Importer();
  ~Importer();
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  // Reads one input: file_name as messages show it, contents its whole text, format nullopt to
  // recognise it. progress, when set, is called with the fraction of the input done.
  bool AddInput(const std::string& file_name, std::string_view contents,
                std::optional<ReferenceFormat> format,
                const std::function<void(double)>& progress = nullptr);
  // Merges, names, and hands over the references; with origins, also where each came from
  // ("refs.bib: record 3"), in the same order.
  bool Finish(std::vector<SourceReference>* refs, std::vector<std::string>* origins = nullptr);

  const ImportReport& report() const { return report_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  ImportReport report_;
};

// "N references read, N merged, N renamed, N characters transliterated, N dropped, N without a
// title, N without authors".
std::string ImportSummary(const ImportReport& report);

}  // namespace velmorandet
