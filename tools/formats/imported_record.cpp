#include "formats/imported_record.h"

#include <algorithm>

#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

bool IsSpace(unsigned char c) { return c <= ' ' || c == 0x7F; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool FoldedEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

}  // namespace

std::string YearIn(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end - i == 4 && (text[i] == '1' || text[i] == '2')) return std::string(text.substr(i, 4));
    i = end;
  }
  return "";
}

std::string RecordFault(const ImportedRecord& record, const ImportLimits& limits) {
  if (record.ref.authors.size() > limits.authors) {
    return std::to_string(record.ref.authors.size()) + " authors, more than the " +
           std::to_string(limits.authors) + " a record may have";
  }
  if (record.ref.title.empty() && record.ref.authors.empty()) return "neither a title nor authors";
  return "";
}

std::string RecordTexts::Text(std::string_view utf8) {
  // Most values are ASCII with single blanks already.
  bool ascii = true;
  bool normal = utf8.empty() || (utf8.front() != ' ' && utf8.back() != ' ');
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x80) {
      ascii = false;
    } else if (IsSpace(byte) && (byte != ' ' || i + 1 == utf8.size() || utf8[i + 1] == ' ')) {
      normal = false;
    }
  }
  if (ascii) return normal ? std::string(utf8) : NormalizeSpace(utf8);
  return NormalizeSpace(transliterator_.ToAscii(utf8, counts_));
}

void KeywordList::Add(std::string keyword, bool descriptor) {
  if (keyword.empty()) return;
  const bool repeat = descriptor ? all_.count(keyword) != 0 : descriptors_.count(keyword) != 0;
  if (repeat) return;
  all_.insert(keyword);
  if (descriptor) descriptors_.insert(keyword);
  keywords_.push_back(std::move(keyword));
}

std::string PlainDoi(std::string_view doi) {
  static constexpr std::string_view kPrefixes[] = {
      "https://doi.org/", "http://doi.org/", "https://dx.doi.org/", "http://dx.doi.org/", "doi:"};
  for (const std::string_view prefix : kPrefixes) {
    if (doi.size() > prefix.size() && FoldedEqual(doi.substr(0, prefix.size()), prefix)) {
      doi.remove_prefix(prefix.size());
      break;
    }
  }
  return NormalizeSpace(doi);
}

void TakeIdentifiersOfUrl(std::string_view url, ImportedRecord* record) {
  const std::string text = NormalizeSpace(url);
  const std::string doi = PlainDoi(text);
  if (doi != text && record->doi.empty()) record->doi = doi;
  for (const std::string_view site : {"ncbi.nlm.nih.gov/pubmed/", "pubmed.ncbi.nlm.nih.gov/"}) {
    const std::size_t at = text.find(site);
    if (at == std::string::npos || !record->pmid.empty()) continue;
    std::string_view digits = std::string_view(text).substr(at + site.size());
    while (!digits.empty() && digits.back() == '/') digits.remove_suffix(1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), IsDigit)) {
      record->pmid = digits;
    }
  }
}

std::string DescriptorName(std::string_view heading) {
  std::string name(heading.substr(0, heading.find('/')));
  std::erase(name, '*');
  return NormalizeSpace(name);
}

}  // namespace velmorandet
