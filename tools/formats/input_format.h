// The reference file formats that the bank builder reads and the exporter writes, their names on
// command lines, and the recognition of an input file's format from its name and content.
//
// Recognition (DetectInputFormat): the content decides where it is unmistakable, the extension
// otherwise. A first record that starts with "PMID- " is MEDLINE text; "<PubmedArticleSet" or
// "<MedlineCitationSet" in the first KiB is PubMed XML; an "@word{" or "@word(" entry before any
// other text is BibTeX; a "TY  - " line first is RIS; a first line of the line format's codes (ID,
// RA, RT, RL, KW, AB, CC and a blank) is the line format. Failing that, .bib, .ris, .nbib,
// .medline, .xml (with the XML rule above) and .txt, .dat (line format) decide. Anything else has
// no known format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmorandet {

enum class ReferenceFormat { kLines, kBibtex, kRis, kMedline, kPubmedXml };

// "lines", "bibtex", "ris", "medline", "pubmed-xml".
const char* ReferenceFormatName(ReferenceFormat format);
// The format of a name given with --from or --to; also takes "bib", "nbib", "xml" and "line".
std::optional<ReferenceFormat> ParseReferenceFormat(std::string_view name);

// The format of a file called file_name (only its extension counts) whose content starts with
// head; nullopt when none is recognised.
std::optional<ReferenceFormat> DetectInputFormat(std::string_view file_name, std::string_view head);

}  // namespace velmorandet
