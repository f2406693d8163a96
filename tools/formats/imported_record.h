// What the readers of reference files give: one record at a time, with the identifiers the
// importer merges duplicates by, to a sink that takes it, skips a malformed one or stops; the
// limits every reader enforces; and the texts of a record made the bank's ASCII.
//
// Limits (ImportLimits): a record's bytes in the file, one field's bytes, the authors of one
// record, the bytes all BibTeX @string macros of a file expand to (and each one to at most a
// field's), the depth of XML elements, and the bytes read from an input whose size is not known
// (a pipe). A record past one of them is malformed; the others stop the reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/text_util.h"  // NormalizeSpace
#include "formats/transliterate.h"
#include "mkbank/bank_builder.h"

namespace velmorandet {

struct ImportLimits {
  std::size_t record_bytes = std::size_t{16} << 20;
  std::size_t field_bytes = std::size_t{1} << 20;
  std::size_t authors = 20000;
  std::size_t string_bytes = std::size_t{16} << 20;
  int xml_depth = 64;
  std::uint64_t unsized_input_bytes = std::uint64_t{4} << 30;
};

struct ImportedRecord {
  SourceReference ref;  // ref.id: the line format's ID ("" elsewhere); ref.cc: its CC line
  std::string key;      // the index name the file asks for (citation key, RIS ID), or ""
  std::string pmid;
  std::string doi;
  std::string year;
  std::string note;         // other text of the cc field (a BibTeX note, RIS N1, MEDLINE GN)
  bool from_lines = false;  // the line format: its ID stands and its cc is kept as written
  bool id_cut = false;      // the line format's ID was cut to fit
};

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Takes a record; false stops the reading (the sink keeps its reason).
  virtual bool Take(ImportedRecord&& record) = 0;
  // A malformed record, "FILE:LINE: reason"; true skips it and reads on, false stops.
  virtual bool Skip(const std::string& message) = 0;
  // A warning about the input, "FILE:LINE: ...", to be shown at once.
  virtual void Warn(const std::string& message) = 0;
};

// The first four-digit number of text that can be a year (1000 to 2999), or "".
std::string YearIn(std::string_view text);

// The reasons a record read is malformed as a whole: more authors than the limit, neither a
// title nor authors; "" when it is sound.
std::string RecordFault(const ImportedRecord& record, const ImportLimits& limits);

// Makes a record's UTF-8 values the bank's texts: transliterated to ASCII, white space single
// blanks. One per reader (it keeps the transliterator's table).
class RecordTexts {
 public:
  explicit RecordTexts(TextCounts* counts) : counts_(counts) {}

  std::string Text(std::string_view utf8);
  // The ASCII form alone, blanks as they are.
  std::string Ascii(std::string_view utf8) { return transliterator_.ToAscii(utf8, counts_); }
  TextCounts* counts() { return counts_; }

 private:
  AsciiTransliterator transliterator_;
  TextCounts* counts_;
};

// A record's keywords in their order. A keyword that repeats an earlier one is dropped when
// either of the two is a MeSH descriptor, whose qualifiers make one heading of several; the
// keywords a file lists itself are all kept.
class KeywordList {
 public:
  void Add(std::string keyword, bool descriptor);
  std::vector<std::string> Take() { return std::move(keywords_); }

 private:
  std::vector<std::string> keywords_;
  std::unordered_set<std::string> all_, descriptors_;
};

// A DOI without the resolver or "doi:" in front of it ("https://doi.org/10.1/x" gives "10.1/x").
std::string PlainDoi(std::string_view doi);

// The identifiers a URL names, where the record has none yet: a PubMed record's URL its PMID
// (".../pubmed/123"), a DOI resolver's URL its DOI.
void TakeIdentifiersOfUrl(std::string_view url, ImportedRecord* record);

// The descriptor name of a MeSH heading: "Brain Ischemia/therapy" and "*Stroke" give
// "Brain Ischemia" and "Stroke".
std::string DescriptorName(std::string_view heading);

}  // namespace velmorandet
