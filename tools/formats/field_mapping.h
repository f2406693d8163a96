// The mapping between the converter library's tagged records and a bank's fields, both ways.
//
// Into a bank (MapTaggedRecord):
// - title: the title (a subtitle joined with ": "); authors: "Surname I.J." (initials with full
//   stops, particles kept, "van der Berg A."; a suffix follows the surname, "Smith Jr. J.");
//   corporate authors as they are written.
// - the journal reference as the line format writes it, "Abbrev volume:first-last(year)", the
//   abbreviation being the record's short (ISO) journal title where it has one, else the title.
// - keywords from the keywords or MeSH headings; of a MEDLINE or PubMed XML heading only the
//   descriptor name counts ("Catheterization/*methods" gives "Catheterization"), each once.
// - the abstract; the identifiers in the cc field, "PMID 12345678; DOI 10.1000/xyz".
// Every value has its white space (tabs and line breaks included) made single blanks and is
// transliterated to ASCII.
//
// Out of a bank (TaggedRecordOf): the reverse, so that a record written in any of the library's
// formats reads back into the same texts. A journal reference that does not split into name,
// volume, pages and year so that they give the same text again is written whole as the journal.
#pragma once

#include <string>
#include <string_view>

#include "formats/input_format.h"
#include "formats/tagged_library.h"
#include "mkbank/bank_builder.h"
#include "mkbank/transliterate.h"
#include "search/reference_text.h"

namespace velmorandet {

struct MappedReference {
  SourceReference ref;  // ref.id is left empty
  std::string key;      // the citation key the file gives ("" when none)
  std::string pmid;
  std::string doi;
  std::string year;
};

struct TextCounts {
  int transliterated = 0;  // non-ASCII characters given an ASCII form
  int dropped = 0;         // characters without one, written as '?'
};

// One blank for every run of white space or control characters, none at the ends.
std::string NormalizeSpace(std::string_view text);

// "Surname I.J." of a library name "Family|Given|Given||Suffix".
std::string FormatAuthorName(std::string_view library_name);

// The journal reference "Abbrev volume:first-last(year)" of its parts; parts may be empty. With
// neither volume nor pages the year follows a blank, "Abbrev (year)", so that the bank's journal
// name is "Abbrev".
std::string ComposeJournalReference(std::string_view journal, std::string_view volume,
                                    std::string_view first_page, std::string_view last_page,
                                    std::string_view year);

// The bank's texts of a record read in format. The key counts only where key_given says the
// file itself gave it (the library makes up keys for formats that have none).
MappedReference MapTaggedRecord(const TaggedRecord& record, ReferenceFormat format, bool key_given,
                                AsciiTransliterator& transliterator, TextCounts* counts);

// The tagged record of a bank reference, for the library's writers.
TaggedRecord TaggedRecordOf(const ReferenceTexts& texts);

}  // namespace velmorandet
