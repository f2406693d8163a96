// The duplicate rule of the builder's inputs: two references are the same reference when they
// have the same DOI (letter case aside), the same PMID, or the same title, first author (surname
// and first initial) and year (title and surname compared as their lower-case letters and digits
// only). Each rule gives a key; references sharing any key are duplicates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mkbank/bank_builder.h"

namespace velmorandet {

struct DuplicateKey {
  std::string key;
  std::string reason;  // for the merge note: "same DOI 10.1/x", "same title, first author and year"
};

// The keys of ref, its PMID, DOI and year given apart (empty when it has none).
std::vector<DuplicateKey> DuplicateKeys(const SourceReference& ref, std::string_view pmid,
                                        std::string_view doi, std::string_view year);

// Fills the fields that kept lacks (title, authors, journal reference, keywords, abstract, cc)
// from other, a duplicate of it.
void FillMissingFields(SourceReference& kept, const SourceReference& other);

// The identifiers a cc field holds as the importer writes them ("PMID 30776994; DOI 10.1/x"): the
// word after "PMID " and after "DOI ", up to a blank or ";"; "" when there is none.
std::string PmidOfCc(std::string_view cc);
std::string DoiOfCc(std::string_view cc);

}  // namespace velmorandet
