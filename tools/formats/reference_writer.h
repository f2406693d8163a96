// Writes a bank's references, given by their texts (search/reference_text.h), one at a time in a
// reference format, so that the bank's importer reads each back into the same fields:
// - BibTeX: an @article entry keyed by the index name ("bankN" for a reference without one);
//   authors "Surname, Jr., I.J." (corporate authors in braces), the title in double braces to
//   keep its case, every text escaped so that LaTeX markup characters, "--", braces and quotes
//   read back as themselves (formats/latex_text.h); keywords separated by "; " (one holding ","
//   or ";" in braces); pmid, doi and note from the cc field.
// - RIS: TY JOUR ... ER records; AU "Surname, I.J., Jr."; SP and EP; AN the PMID with DB PubMed;
//   ID the index name; N1 the cc field's other text.
// - MEDLINE text: PMID, OID "VELMORANDET: NAME" (the index name), FAU and AU of each person, CN
//   of a corporate author, TA, VI, PG, DP, LID "doi [doi]", OT of each keyword, GN; a blank line
//   between records.
// - The line format, as the print file's line layout writes it with every field marked (CR LF
//   line ends), and a CC line where the reference has a cc field.
// The journal reference is written as journal, volume, pages and year where it splits into them
// exactly (formats/journal_reference.h), else whole as the journal. Every value is one line: a
// bank's control bytes never reach the output (base/text_util.h's WithoutControlBytes: a blank
// for tab, line feed and the like, '?' for the others and DEL); bytes from 128 on are the code
// page 437 characters the browser shows, written in UTF-8 (the line format keeps them as they
// are).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/input_format.h"
#include "search/reference_text.h"

namespace velmorandet {

// Appends the text of one reference in format (not kPubmedXml) to *out.
void AppendReference(ReferenceFormat format, const ReferenceTexts& texts, std::string* out);

// Reference r's texts (ReadReferenceTexts) with every author and keyword: *pointers, the room of
// a field's values, grows until the longest run fits.
ReferenceTexts ReadWholeReference(const Bank& bank, std::int32_t r, std::vector<std::int32_t>* pointers);

}  // namespace velmorandet
