#include "formats/duplicate_keys.h"

#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

// Letters and digits, lower case.
std::string LettersAndDigits(std::string_view text) {
  std::string folded;
  for (const char c : text) {
    const char lower = LowerLetter(c);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) folded.push_back(lower);
  }
  return folded;
}

// The surname and first initial of an author text: "van der Berg A.B." gives "vanderberg a".
// The initial tells apart two first authors of one surname (Larsen F. and Larsen A.J.), whose
// papers of one title and year are two papers, not one.
std::string SurnameAndInitialOf(std::string_view author) {
  const std::size_t last = author.rfind(' ');
  if (last == std::string_view::npos) return LettersAndDigits(author);
  const std::string initials = LettersAndDigits(author.substr(last + 1));
  return LettersAndDigits(author.substr(0, last)) + " " + initials.substr(0, 1);
}

std::string WordAfter(std::string_view cc, std::string_view label) {
  std::size_t at = 0;
  while ((at = cc.find(label, at)) != std::string_view::npos) {
    if (at == 0 || cc[at - 1] == ' ' || cc[at - 1] == ';') {
      const std::size_t start = at + label.size();
      const std::size_t end = cc.find_first_of(" ;", start);
      return std::string(cc.substr(start, end == std::string_view::npos ? end : end - start));
    }
    at += label.size();
  }
  return "";
}

}  // namespace

std::vector<DuplicateKey> DuplicateKeys(const SourceReference& ref, std::string_view pmid,
                                        std::string_view doi, std::string_view year) {
  std::vector<DuplicateKey> keys;
  if (!doi.empty()) keys.push_back({"doi " + LowerAscii(doi), "same DOI " + std::string(doi)});
  if (!pmid.empty())
    keys.push_back({"pmid " + std::string(pmid), "same PMID " + std::string(pmid)});
  const std::string title = LettersAndDigits(ref.title);
  if (!title.empty() && !ref.authors.empty() && !year.empty()) {
    keys.push_back(
        {"title " + title + " " + SurnameAndInitialOf(ref.authors.front()) + " " + std::string(year),
         "same title, first author and year"});
  }
  return keys;
}

void FillMissingFields(SourceReference& kept, const SourceReference& other) {
  if (kept.title.empty()) kept.title = other.title;
  if (kept.authors.empty()) kept.authors = other.authors;
  if (kept.journal.empty()) kept.journal = other.journal;
  if (kept.keywords.empty()) kept.keywords = other.keywords;
  if (kept.abstract.empty()) kept.abstract = other.abstract;
  if (kept.cc.empty()) kept.cc = other.cc;
}

std::string PmidOfCc(std::string_view cc) { return WordAfter(cc, "PMID "); }
std::string DoiOfCc(std::string_view cc) { return WordAfter(cc, "DOI "); }

}  // namespace velmorandet
