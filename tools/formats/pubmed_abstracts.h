// The abstracts of a PubMed XML file as their labelled sections give them. The converter
// library keeps only the first <AbstractText> of an <Abstract> and drops its Label, so a
// structured abstract would lose all but its background; this reads each <Abstract> of the file
// itself and gives "BACKGROUND: ... METHODS: ..." for the PMID of its citation.
//
// The reading is a scan for the few elements it needs (<MedlineCitation>, its first <PMID>, its
// <Abstract> and the <AbstractText> elements inside): markup inside a section (<i>, <sup>) is
// dropped, the five named entities and numeric character references are decoded to UTF-8.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace velmorandet {

// PMID -> the abstract, for every citation whose abstract has a labelled section or more than
// one section.
std::map<std::string, std::string> StructuredPubmedAbstracts(std::string_view xml);

}  // namespace velmorandet
