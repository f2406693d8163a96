// The readers of reference files: each streams one input, holding one record at a time, and
// gives every record to a sink (formats/imported_record.h) in file order, with the bank's texts
// (ASCII, white space single blanks) and the identifiers duplicates are merged by.
//
// What each format gives (see the mkbank manual page for the user's view):
// - MEDLINE text: TI (BTI) title; FAU authors, else AU ("Smith JA"), CN collective authors, in
//   their order; TA (else JT), VI, PG as written, DP's year; AB; MH descriptors and OT terms
//   whole as keywords; PMID; LID/AID "... [doi]"; GN the note; OID "VELMORANDET: NAME" the key.
// - RIS: TI/T1; AU/A1 ("Surname, Given, Suffix", or as written); JA/J2/J1/JO, else JF/T2; VL;
//   SP and EP; PY/Y1/DA's year; KW one keyword a line; AB/N2; DO; AN the PMID where DB names
//   PubMed or MEDLINE; the PMID or DOI of a UR naming a PubMed record or a DOI resolver; ID the
//   key; N1 the note.
// - BibTeX (formats/bibtex_reader.cpp): every entry but @comment, @preamble and @string.
// - PubMed XML (formats/pubmed_xml_reader.cpp): every PubmedArticle, MedlineCitation and
//   PubmedBookArticle.
// - The line format (formats/line_format_reader.h).
//
// A malformed record goes to the sink's Skip with its place; a fault that leaves no way to the
// next record (a read error, XML that is not well formed or too deep, an input past its size
// limit) stops the reading with *error set. False when the reading stopped, by such a fault
// (*error set) or by the sink (*error left empty).
#pragma once

#include <string>

#include "formats/imported_record.h"
#include "formats/input_format.h"
#include "formats/input_source.h"

namespace velmorandet {

struct ReaderContext {
  InputSource& input;
  const ImportLimits& limits;
  RecordSink& sink;
  RecordTexts& texts;    // the reader thread's (and the counts of all)
  unsigned threads = 1;  // that map records (formats/record_pipeline.h)
};

bool ReadReferenceRecords(ReferenceFormat format, ReaderContext& context, std::string* error);

bool ReadMedlineRecords(ReaderContext& context, std::string* error);
bool ReadRisRecords(ReaderContext& context, std::string* error);
bool ReadBibtexRecords(ReaderContext& context, std::string* error);
bool ReadPubmedXmlRecords(ReaderContext& context, std::string* error);
bool ReadLineFormatRecords(ReaderContext& context, std::string* error);

// Gives record, first read at line, to the sink, or its fault (RecordFault) to Skip.
bool OfferRecord(ImportedRecord&& record, long line, ReaderContext& context);

// The bank's text of an author written "Surname, Given, Suffix", or as it is written when it
// has no comma (a corporate author, or a name the writers could not split, which so comes back
// as it was).
std::string AuthorOfSurnameFirst(std::string_view text, RecordTexts& texts);

}  // namespace velmorandet
