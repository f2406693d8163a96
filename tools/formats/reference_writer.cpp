#include "formats/reference_writer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/ascii_fold.h"
#include "base/cp437.h"
#include "base/text_util.h"
#include "formats/author_names.h"
#include "formats/journal_reference.h"
#include "formats/latex_text.h"

namespace velmorandet {
namespace {

constexpr std::string_view kPmidLabel = "PMID ";
constexpr std::string_view kDoiLabel = "DOI ";
constexpr std::string_view kOwnIdSource = "VELMORANDET: ";

// A bank text as one line (WithoutControlBytes), the bytes from 128 on in UTF-8 unless raw.
std::string LineText(std::string_view text, bool raw = false) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
  });
  if (plain) return std::string(text);
  const std::string one_line = WithoutControlBytes(text);
  if (raw) return one_line;
  std::string out;
  out.reserve(one_line.size());
  for (const char c : one_line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      AppendCp437AsUtf8(byte, out);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The cc field as the formats hold it: the PMID, the DOI and the rest.
struct CcParts {
  std::string pmid, doi, note;
};

CcParts SplitCc(std::string_view cc) {
  CcParts parts;
  std::vector<std::string_view> rest;
  while (!cc.empty()) {
    const std::size_t end = cc.find(';');
    const std::string_view item = Trim(cc.substr(0, end));
    if (item.starts_with(kPmidLabel) && parts.pmid.empty()) {
      parts.pmid = Trim(item.substr(kPmidLabel.size()));
    } else if (item.starts_with(kDoiLabel) && parts.doi.empty()) {
      parts.doi = Trim(item.substr(kDoiLabel.size()));
    } else if (!item.empty()) {
      rest.push_back(item);
    }
    if (end == std::string_view::npos) break;
    cc.remove_prefix(end + 1);
  }
  for (const std::string_view item : rest) {
    if (!parts.note.empty()) parts.note += "; ";
    parts.note += item;
  }
  return parts;
}

// A reference's texts, each one line, split into the parts the formats have.
struct WrittenTexts {
  std::string name;
  std::vector<std::string> authors;
  std::string title;
  JournalParts journal;
  std::vector<std::string> keywords;
  std::string abstract;
  CcParts cc;
};

WrittenTexts TextsOf(const ReferenceTexts& texts) {
  WrittenTexts written;
  if (texts.index_name) written.name = LineText(*texts.index_name);
  for (const std::string& author : texts.authors) written.authors.push_back(LineText(author));
  if (texts.title) written.title = LineText(*texts.title);
  if (texts.journal) written.journal = SplitJournalReference(LineText(*texts.journal));
  for (const std::string& keyword : texts.keywords) written.keywords.push_back(LineText(keyword));
  written.abstract = LineText(texts.abstract);
  if (texts.cc) written.cc = SplitCc(LineText(*texts.cc));
  return written;
}

std::string Braced(std::string_view text) {
  std::string braced;
  braced.reserve(text.size() + 2);
  braced += '{';
  braced += text;
  braced += '}';
  return braced;
}

// The first and last page of pages, where they give pages again; else pages as the first.
std::pair<std::string, std::string> FirstAndLastPage(const std::string& pages) {
  const std::size_t dash = pages.find('-');
  if (dash != std::string::npos) {
    std::string first = pages.substr(0, dash), last = pages.substr(dash + 1);
    if (PageRange(first, last) == pages) return {first, last};
  }
  return {pages, ""};
}

class BibtexWriter {
 public:
  void Append(const ReferenceTexts& texts, std::string* out) {
    const WrittenTexts w = TextsOf(texts);
    out_ = out;
    *out += "@article{" + KeyOf(w.name, texts.number) + ",\n";
    std::string authors;
    for (const std::string& author : w.authors) {
      if (!authors.empty()) authors += " and ";
      authors += NameOf(author);
    }
    Field("author", authors);
    if (!w.title.empty()) Field("title", Braced(EncodeLatex(w.title)));
    Field("journal", EncodeLatex(w.journal.journal));
    Field("volume", EncodeLatex(w.journal.volume));
    Field("pages", PagesOf(w.journal.pages));
    Field("year", EncodeLatex(w.journal.year));
    std::string keywords;
    for (const std::string& keyword : w.keywords) {
      if (!keywords.empty()) keywords += "; ";
      const bool braced = keyword.find_first_of(",;") != std::string::npos;
      keywords += braced ? Braced(EncodeLatex(keyword)) : EncodeLatex(keyword);
    }
    Field("keywords", keywords);
    Field("abstract", EncodeLatex(w.abstract));
    Field("pmid", EncodeLatex(w.cc.pmid));
    Field("doi",
          w.cc.doi.find_first_of("{}") == std::string::npos ? w.cc.doi : EncodeLatex(w.cc.doi));
    Field("note", EncodeLatex(w.cc.note));
    *out += "}\n\n";
  }

 private:
  void Field(std::string_view name, const std::string& value) {
    if (value.empty()) return;
    *out_ += "  ";
    *out_ += name;
    *out_ += " = {" + value + "},\n";
  }

  // The index name as a key: BibTeX keys hold no blanks, commas, braces or quotes.
  static std::string KeyOf(const std::string& name, std::int32_t number) {
    if (name.empty()) return "bank" + std::to_string(number);
    std::string key = name;
    for (char& c : key) {
      if (c == ' ' || c == ',' || c == '{' || c == '}' || c == '(' || c == ')' || c == '"' ||
          c == '#' || c == '%' || c == '\'' || c == '=' || c == '\\' || c == '~') {
        c = '_';
      }
    }
    return key;
  }

  static std::string NameOf(const std::string& author) {
    PersonName name;
    if (!SplitBankAuthor(author, &name) || name.surname.find_first_of(",") != std::string::npos) {
      return Braced(EncodeLatex(author));
    }
    std::string surname = EncodeLatex(name.surname);
    if (ContainsAnd(name.surname)) surname = Braced(surname);
    std::string text = surname;
    if (!name.suffix.empty()) text += ", " + EncodeLatex(name.suffix);
    return text + ", " + name.given;
  }

  static bool ContainsAnd(std::string_view text) {
    std::string padded = " ";
    padded += LowerAscii(text);
    padded += ' ';
    return padded.find(" and ") != std::string::npos;
  }

  // One hyphen between two pages is written as BibTeX's "--".
  static std::string PagesOf(const std::string& pages) {
    std::string text = EncodeLatex(pages);
    if (std::count(pages.begin(), pages.end(), '-') == 1) text.replace(text.find('-'), 1, "--");
    return text;
  }

  std::string* out_ = nullptr;
};

class TaggedWriter {
 public:
  explicit TaggedWriter(ReferenceFormat format) : ris_(format == ReferenceFormat::kRis) {}

  void Append(const ReferenceTexts& texts, std::string* out) {
    const WrittenTexts w = TextsOf(texts);
    out_ = out;
    if (ris_) {
      AppendRis(w);
    } else {
      AppendMedline(w);
    }
  }

 private:
  void AppendRis(const WrittenTexts& w) {
    Line("TY", "JOUR");
    Line("ID", w.name);
    for (const std::string& author : w.authors) {
      PersonName name;
      if (!SplitBankAuthor(author, &name)) {
        Line("AU", author);
        continue;
      }
      Line("AU",
           name.surname + ", " + name.given + (name.suffix.empty() ? "" : ", " + name.suffix));
    }
    Line("TI", w.title);
    Line("JO", w.journal.journal);
    Line("VL", w.journal.volume);
    const auto [first, last] = FirstAndLastPage(w.journal.pages);
    Line("SP", first);
    Line("EP", last);
    Line("PY", w.journal.year);
    for (const std::string& keyword : w.keywords) Line("KW", keyword);
    Line("AB", w.abstract);
    Line("DO", w.cc.doi);
    if (!w.cc.pmid.empty()) {
      Line("AN", w.cc.pmid);
      Line("DB", "PubMed");
    }
    Line("N1", w.cc.note);
    *out_ += "ER  - \n\n";
  }

  void AppendMedline(const WrittenTexts& w) {
    Line("PMID", w.cc.pmid);
    if (!w.name.empty()) Line("OID", std::string(kOwnIdSource) + w.name);
    Line("TI", w.title);
    Line("AB", w.abstract);
    for (const std::string& author : w.authors) {
      PersonName name;
      if (!SplitBankAuthor(author, &name)) {
        Line("CN", author);
        continue;
      }
      const std::string suffix = name.suffix.empty() ? "" : ", " + name.suffix;
      Line("FAU", name.surname + ", " + name.given + suffix);
      std::string letters;
      for (const char c : name.given) {
        if (c >= 'A' && c <= 'Z') letters.push_back(c);
      }
      Line("AU", name.surname + " " + letters + (name.suffix.empty() ? "" : " " + name.suffix));
    }
    Line("TA", w.journal.journal);
    Line("VI", w.journal.volume);
    Line("PG", w.journal.pages);
    Line("DP", w.journal.year);
    if (!w.cc.doi.empty()) Line("LID", w.cc.doi + " [doi]");
    for (const std::string& keyword : w.keywords) Line("OT", keyword);
    Line("GN", w.cc.note);
    *out_ += "\n";
  }

  // "TAG - value", the tag in the format's columns; nothing for an empty value.
  void Line(std::string_view tag, const std::string& value) {
    if (value.empty()) return;
    *out_ += tag;
    out_->append((ris_ ? 2 : 4) - std::min<std::size_t>(tag.size(), ris_ ? 2 : 4), ' ');
    *out_ += ris_ ? "  - " : "- ";
    *out_ += value;
    *out_ += '\n';
  }

  bool ris_;
  std::string* out_ = nullptr;
};

// The print file's layout (which keeps control bytes out itself) and the CC line.
void AppendLines(const ReferenceTexts& texts, std::string* out) {
  std::string text = FormatLineReference(texts);
  if (texts.cc && !texts.cc->empty()) {
    std::string cc_line;
    AppendWrappedField(cc_line, "CC   ", LineText(*texts.cc, true));
    text.insert(text.size() - std::string_view("//\r\n").size(), cc_line);
  }
  *out += text;
}

// The most values a run may be read with: past any run a bank file can hold sensibly.
constexpr std::size_t kMostValueRoom = std::size_t{1} << 24;
constexpr std::size_t kFirstValueRoom = 2048;

}  // namespace

ReferenceTexts ReadWholeReference(const Bank& bank, std::int32_t r,
                                  std::vector<std::int32_t>* pointers) {
  if (pointers->size() < kFirstValueRoom) pointers->resize(kFirstValueRoom);
  for (;;) {
    ReferenceTexts texts = ReadReferenceTexts(bank, r, *pointers);
    const bool filled =
        texts.authors.size() >= pointers->size() || texts.keywords.size() >= pointers->size();
    if (!filled || pointers->size() >= kMostValueRoom) return texts;
    pointers->resize(pointers->size() * 2);
  }
}

void AppendReference(ReferenceFormat format, const ReferenceTexts& texts, std::string* out) {
  switch (format) {
    case ReferenceFormat::kBibtex:
      BibtexWriter().Append(texts, out);
      return;
    case ReferenceFormat::kRis:
    case ReferenceFormat::kMedline:
      TaggedWriter(format).Append(texts, out);
      return;
    case ReferenceFormat::kLines:
      AppendLines(texts, out);
      return;
    case ReferenceFormat::kPubmedXml:
      return;  // read only
  }
}

}  // namespace velmorandet
