#include "formats/field_mapping.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace velmorandet {
namespace {

constexpr std::string_view kPmidLabel = "PMID ";
constexpr std::string_view kDoiLabel = "DOI ";
constexpr std::string_view kIdentifierSeparator = "; ";

bool IsSpace(unsigned char c) { return c <= ' ' || c == 0x7f; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (const std::string_view part : Split(text, ' ')) {
    if (!part.empty()) words.push_back(part);
  }
  return words;
}

std::string Joined(const std::vector<std::string_view>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// A name part that is a suffix rather than a given name ("Jr.", "2nd", "III").
bool IsNameSuffix(std::string_view part) {
  static const std::unordered_set<std::string_view> kSuffixes = {"Jr", "Jr.", "Sr", "Sr.",
                                                                 "II", "III", "IV", "V"};
  return (!part.empty() && IsDigit(part.front())) || kSuffixes.count(part) != 0;
}

// The initials of a given name: "Osama" -> "O.", "JM" -> "J.M.", "Jang-Hyun" -> "J.H.",
// "Mary-ann" -> "M." (after a hyphen only a capital starts an initial).
std::string Initials(std::string_view given) {
  bool all_capitals = true;
  for (const char c : given) all_capitals = all_capitals && !IsLower(c);
  std::string initials;
  bool word_start = true;
  char previous = ' ';
  for (const char c : given) {
    const bool letter = IsUpper(c) || IsLower(c);
    const bool after_hyphen = previous == '-' && IsUpper(c);
    if (letter && (word_start || all_capitals || after_hyphen)) {
      initials.push_back(IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c);
      initials.push_back('.');
    }
    word_start = c == ' ' || c == '.';
    previous = c;
  }
  return initials;
}

// An author text's token of initials: "A.", "J.M.", "J.-P.".
bool IsInitialsToken(std::string_view word) {
  if (word.size() < 2 || word.back() != '.') return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (IsUpper(c)) {
      if (i + 1 >= word.size() || word[i + 1] != '.') return false;
    } else if (c != '.' && c != '-') {
      return false;
    }
  }
  return true;
}

// The library name of an author text: "van der Berg A.B." -> "van der Berg|A|B"; "" when the
// text has no initials (a corporate author).
std::string LibraryNameOf(std::string_view author) {
  const std::vector<std::string_view> words = Words(author);
  if (words.size() < 2 || !IsInitialsToken(words.back())) return "";
  std::string name = Joined({words.begin(), words.end() - 1}, " ");
  for (const char c : words.back()) {
    if (IsUpper(c)) {
      name += '|';
      name += c;
    }
  }
  return name;
}

struct JournalParts {
  std::string journal, volume, first_page, last_page, year;
};

// The parts of a journal reference that ComposeJournalReference turns back into the same text;
// the whole text as the journal when there are none such.
JournalParts SplitJournalReference(std::string_view text) {
  JournalParts parts;
  std::string_view rest = text;
  if (rest.size() >= 6 && rest.back() == ')' && rest[rest.size() - 6] == '(') {
    const std::string_view year = rest.substr(rest.size() - 5, 4);
    if (std::all_of(year.begin(), year.end(), IsDigit)) {
      parts.year = year;
      rest.remove_suffix(6);
      if (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);  // "Journal (1999)"
    }
  }
  const std::size_t blank = rest.rfind(' ');
  const std::string_view last = blank == std::string_view::npos ? rest : rest.substr(blank + 1);
  std::string_view pages;
  const std::size_t colon = last.find(':');
  if (colon != std::string_view::npos) {
    parts.volume = last.substr(0, colon);
    pages = last.substr(colon + 1);
  } else if (!last.empty() &&
             std::all_of(last.begin(), last.end(), [](char c) { return IsDigit(c) || c == '-'; })) {
    if (last.find('-') != std::string_view::npos) {
      pages = last;
    } else {
      parts.volume = last;
    }
  }
  if (!parts.volume.empty() || !pages.empty()) {
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(0, blank);
  }
  parts.journal = rest;
  const std::size_t dash = pages.find('-');
  parts.first_page = pages.substr(0, dash);
  if (dash != std::string_view::npos) parts.last_page = pages.substr(dash + 1);
  // The library's writers and readers trim and join white space: parts must not rely on it.
  const bool plain = NormalizeSpace(parts.journal) == parts.journal &&
                     NormalizeSpace(parts.volume) == parts.volume && NormalizeSpace(pages) == pages;
  if (!plain || ComposeJournalReference(parts.journal, parts.volume, parts.first_page,
                                        parts.last_page, parts.year) != text) {
    parts = JournalParts();
    parts.journal = text;
  }
  return parts;
}

// The descriptor name of a MeSH heading: "Brain Ischemia/therapy" -> "Brain Ischemia".
std::string DescriptorName(std::string_view heading) {
  heading = heading.substr(0, heading.find('/'));
  std::string name(heading);
  std::erase(name, '*');
  return NormalizeSpace(name);
}

class RecordMapper {
 public:
  RecordMapper(AsciiTransliterator& transliterator, TextCounts* counts)
      : transliterator_(transliterator), counts_(counts) {}

  // The ASCII form of a library value, its white space normalised.
  std::string Text(std::string_view value) {
    std::string text = NormalizeSpace(value);
    bool ascii = true;
    int non_ascii = 0;  // UTF-8 lead bytes: one per character
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      ascii = ascii && byte < 0x80;
      if (byte >= 0xC0) ++non_ascii;
    }
    if (ascii) return text;
    int dropped = 0;
    text = transliterator_.ToAscii(text, &dropped);
    counts_->dropped += dropped;
    counts_->transliterated += std::max(0, non_ascii - dropped);
    return text;
  }

 private:
  AsciiTransliterator& transliterator_;
  TextCounts* counts_;
};

}  // namespace

std::string NormalizeSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (const char c : text) {
    if (IsSpace(static_cast<unsigned char>(c))) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

std::string FormatAuthorName(std::string_view library_name) {
  const std::vector<std::string_view> parts = Split(library_name, '|');
  std::vector<std::string_view> surname = {parts.front()};
  std::string initials;
  bool suffix_part = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty()) {
      suffix_part = true;  // "||" marks the suffix
      continue;
    }
    if (suffix_part || IsNameSuffix(parts[i])) {
      surname.push_back(parts[i]);
    } else {
      initials += Initials(parts[i]);
    }
  }
  std::string name = NormalizeSpace(Joined(surname, " "));
  if (!initials.empty()) name += " " + initials;
  return name;
}

std::string ComposeJournalReference(std::string_view journal, std::string_view volume,
                                    std::string_view first_page, std::string_view last_page,
                                    std::string_view year) {
  std::string text(journal);
  std::string pages(first_page);
  if (!last_page.empty() && last_page != first_page) {
    pages += '-';
    pages += last_page;
  }
  if (!volume.empty() || !pages.empty()) {
    if (!text.empty()) text += ' ';
    text += volume;
    if (!volume.empty() && !pages.empty()) text += ':';
    text += pages;
  }
  if (!year.empty()) {
    // "Journal (1999)": a blank keeps the year out of the journal's name.
    if (!text.empty() && volume.empty() && pages.empty()) text += ' ';
    text += '(';
    text += year;
    text += ')';
  }
  return text;
}

MappedReference MapTaggedRecord(const TaggedRecord& record, ReferenceFormat format, bool key_given,
                                AsciiTransliterator& transliterator, TextCounts* counts) {
  RecordMapper mapper(transliterator, counts);
  MappedReference mapped;
  SourceReference& ref = mapped.ref;
  const auto find = [&](std::string_view tag, int level = -1) {
    return mapper.Text(FindTagged(record, tag, level));
  };
  ref.title = find("TITLE", 0);
  if (const std::string subtitle = find("SUBTITLE", 0); !subtitle.empty()) {
    ref.title += (ref.title.empty() ? "" : ": ") + subtitle;
  }
  const bool headings =
      format == ReferenceFormat::kMedline || format == ReferenceFormat::kPubmedXml;
  std::unordered_set<std::string> keywords;
  for (const TaggedField& field : record) {
    if (field.level == 0 && field.tag == "AUTHOR") {
      const std::string name = FormatAuthorName(mapper.Text(field.value));
      if (!name.empty()) ref.authors.push_back(name);
    } else if (field.level == 0 && (field.tag == "AUTHOR:CORP" || field.tag == "AUTHOR:ASIS")) {
      const std::string name = mapper.Text(field.value);
      if (!name.empty()) ref.authors.push_back(name);
    } else if (field.tag == "KEYWORD") {
      const std::string text = mapper.Text(field.value);
      std::string keyword = headings ? DescriptorName(text) : text;
      if (!keyword.empty() && keywords.insert(keyword).second) {
        ref.keywords.push_back(std::move(keyword));
      }
    }
  }
  std::string journal = find("SHORTTITLE", 1);
  if (journal.empty()) journal = find("TITLE", 1);
  std::string year = find("PARTDATE:YEAR");
  if (year.empty()) year = find("DATE:YEAR");
  mapped.year = year.substr(0, 4);
  std::string first_page = find("PAGES:START");
  if (first_page.empty()) first_page = find("ARTICLENUMBER");
  ref.journal =
      ComposeJournalReference(journal, find("VOLUME"), first_page, find("PAGES:STOP"), mapped.year);
  ref.abstract = find("ABSTRACT", 0);
  mapped.pmid = find("PMID");
  mapped.doi = find("DOI");
  std::vector<std::string_view> identifiers;
  const std::string pmid = std::string(kPmidLabel) + mapped.pmid;
  const std::string doi = std::string(kDoiLabel) + mapped.doi;
  if (!mapped.pmid.empty()) identifiers.push_back(pmid);
  if (!mapped.doi.empty()) identifiers.push_back(doi);
  ref.cc = Joined(identifiers, kIdentifierSeparator);
  if (key_given) mapped.key = find("REFNUM", 0);
  return mapped;
}

TaggedRecord TaggedRecordOf(const ReferenceTexts& texts) {
  TaggedRecord record;
  const auto add = [&record](std::string tag, std::string_view value, int level) {
    if (!value.empty()) record.push_back({std::move(tag), std::string(value), level});
  };
  if (texts.index_name) add("REFNUM", *texts.index_name, 0);
  if (texts.title) add("TITLE", *texts.title, 0);
  for (const std::string& author : texts.authors) {
    const std::string name = LibraryNameOf(author);
    if (name.empty()) {
      add("AUTHOR:CORP", author, 0);
    } else {
      add("AUTHOR", name, 0);
    }
  }
  if (texts.journal) {
    const JournalParts parts = SplitJournalReference(*texts.journal);
    add("TITLE", parts.journal, 1);
    add("VOLUME", parts.volume, 1);
    add("PAGES:START", parts.first_page, 1);
    add("PAGES:STOP", parts.last_page, 1);
    add("PARTDATE:YEAR", parts.year, 1);
  }
  for (const std::string& keyword : texts.keywords) add("KEYWORD", keyword, 0);
  add("ABSTRACT", texts.abstract, 0);
  if (texts.cc) {
    std::string_view rest = *texts.cc;
    for (std::string_view item : Split(rest, ';')) {
      const std::string value = NormalizeSpace(item);
      const std::string_view text = value;
      if (text.substr(0, kPmidLabel.size()) == kPmidLabel) {
        add("PMID", text.substr(kPmidLabel.size()), 0);
      } else if (text.substr(0, kDoiLabel.size()) == kDoiLabel) {
        add("DOI", text.substr(kDoiLabel.size()), 0);
      } else {
        add("NOTES", text, 0);
      }
    }
  }
  add("GENRE:BIBUTILS", "journal article", 0);
  add("RESOURCE", "text", 0);
  add("ISSUANCE", "continuing", 1);
  add("GENRE:MARC", "periodical", 1);
  return record;
}

}  // namespace velmorandet
