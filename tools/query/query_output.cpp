#include "query/query_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "bank/text_expansion.h"
#include "base/cp437.h"
#include "base/text_util.h"
#include "formats/input_format.h"
#include "formats/reference_writer.h"
#include "search/number_file_format.h"
#include "search/publication_year.h"
#include "search/reference_text.h"

namespace velmorandet {
namespace {

// References read and written at a time.
constexpr std::size_t kBlockReferences = 1024;
// The TextPointers of one reference's values that are read, as many as the browser's lists hold.
constexpr std::size_t kValueSlots = 2000;

[[nodiscard]] bool Write(std::FILE* out, std::string_view text, std::string* error) {
  if (text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size()) return true;
  *error = std::string("write error: ") + std::strerror(errno);
  return false;
}

void AppendNumbersLine(std::string& out, ReferenceNumber r, const std::string& name,
                       const AbstractMatch* match) {
  out += std::to_string(r);
  out += '\t';
  out += name;
  if (match != nullptr) {
    out += '\t';
    out += std::to_string(match->position);
    out += '\t';
    out += WithoutControlBytes(match->text);
    out += '\t';
    out += match->marks;
  }
  out += '\n';
}

std::string JsonList(const std::vector<std::string>& texts) {
  std::string list = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) list += ',';
    list += JsonString(texts[i]);
  }
  return list + "]";
}

// Reads one reference's fields for the JSON object.
class JsonReferenceWriter {
 public:
  explicit JsonReferenceWriter(const Bank& bank) : bank_(bank), view_(bank), pointers_(kValueSlots) {}

  // The index name as the bank holds it (not as a number file holds it, which writes a name
  // that cannot stand as one token as "-").
  void Append(std::string& out, ReferenceNumber r, const AbstractMatch* match, bool alignments) {
    out += "{\"number\":" + std::to_string(r);
    out += ",\"index\":" + SingleValue(r, kIndexNames);
    out += ",\"authors\":" + JsonList(Values(r, kAuthors));
    out += ",\"title\":" + SingleValue(r, kTitles);
    out += ",\"journal\":" + SingleValue(r, kJournalReferences);
    out += ",\"keywords\":" + JsonList(Values(r, kKeywords));
    const std::string abstract =
        bank_.FieldPresent(kAbstracts) ? ReferenceAbstract(view_, r) : std::string();
    out += ",\"abstract\":" + (abstract.empty() ? std::string("null") : JsonString(abstract));
    out += ",\"cc\":" + SingleValue(r, kCcField);
    if (match != nullptr) {
      out += ",\"abstract_match\":{\"position\":" + std::to_string(match->position);
      if (alignments) {
        out += ",\"text\":" + JsonString(match->text) + ",\"marks\":" + JsonString(match->marks);
      }
      out += '}';
    }
    out += "}\n";
  }

 private:
  std::vector<std::string> Values(ReferenceNumber r, FieldKind kind) {
    if (!bank_.FieldPresent(kind)) return {};
    return FieldValueTexts(view_, r, kind, pointers_);
  }
  std::string SingleValue(ReferenceNumber r, FieldKind kind) {
    const std::vector<std::string> values = Values(r, kind);
    return values.empty() ? std::string("null") : JsonString(values.front());
  }

  const Bank& bank_;
  BankView view_;
  std::vector<std::int32_t> pointers_;
};

// The csv and tsv formats: a header row, then one row a reference.
class TableWriter {
 public:
  TableWriter(const Bank& bank, bool csv) : bank_(bank), csv_(csv), pointers_(kValueSlots) {}

  void AppendHeader(std::string& out) const {
    AppendRow(out, {"number", "index", "authors", "title", "journal", "year", "keywords"});
  }

  void Append(std::string& out, ReferenceNumber r) {
    static constexpr LineFieldMarks kTableFields{true, true, true, true, true, false};
    const ReferenceTexts texts = ReadReferenceTexts(bank_, r, pointers_, kTableFields, false);
    const std::optional<int> year = PublicationYear(texts.journal.value_or(""));
    AppendRow(out, {std::to_string(r), texts.index_name.value_or(""), Joined(texts.authors),
                    texts.title.value_or(""), texts.journal.value_or(""),
                    year ? std::to_string(*year) : "", Joined(texts.keywords)});
  }

 private:
  static std::string Joined(const std::vector<std::string>& values) {
    std::string joined;
    for (const std::string& value : values) {
      if (!joined.empty()) joined += "; ";
      joined += value;
    }
    return joined;
  }

  // A value as a cell: bytes from 128 on as the characters of code page 437 in UTF-8, control
  // characters blanks (in csv line ends stay, inside the quotes).
  std::string Cell(std::string_view text) const {
    std::string cell;
    bool quoted = false;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80) {
        AppendCp437AsUtf8(byte, cell);
        continue;
      }
      const bool line_end = c == '\r' || c == '\n';
      if (byte < 0x20 || byte == 0x7F) {
        cell += csv_ && line_end ? c : ' ';
        quoted = quoted || (csv_ && line_end);
        continue;
      }
      if (csv_ && (c == '"' || c == ',')) quoted = true;
      if (csv_ && c == '"') cell += '"';
      cell += c;
    }
    return quoted ? "\"" + cell + "\"" : cell;
  }

  void AppendRow(std::string& out, const std::vector<std::string>& values) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += csv_ ? ',' : '\t';
      out += Cell(values[i]);
    }
    out += csv_ ? "\r\n" : "\n";
  }

  const Bank& bank_;
  bool csv_;
  std::vector<std::int32_t> pointers_;
};

[[nodiscard]] bool WriteNom(const Bank& bank, const QueryResult& result, std::FILE* out,
                            std::string* error) {
  std::string text = FormatNumberPart(result.references);
  text += FormatIndexPart(IndexNamesOf(bank, result.references));
  return Write(out, text, error);
}

// Writes the references block by block; append formats one reference (with its index name as
// a number file holds it, when with_names).
template <typename Append>
[[nodiscard]] bool WriteInBlocks(const Bank& bank, const QueryResult& result, bool with_names,
                                 std::FILE* out, std::string* error, Append append) {
  const std::span<const ReferenceNumber> all(result.references);
  std::string text;
  for (std::size_t start = 0; start < all.size(); start += kBlockReferences) {
    const std::span<const ReferenceNumber> block =
        all.subspan(start, std::min(kBlockReferences, all.size() - start));
    const std::vector<std::string> names =
        with_names ? IndexNamesOf(bank, block) : std::vector<std::string>(block.size());
    text.clear();
    for (std::size_t i = 0; i < block.size(); ++i) {
      const std::size_t k = start + i;
      const AbstractMatch* match = k < result.matches.size() ? &result.matches[k] : nullptr;
      append(text, block[i], names[i], match);
    }
    if (!Write(out, text, error)) return false;
  }
  return true;
}

// The print file's layouts: the line layout with every field marked, or the paper list.
[[nodiscard]] bool WritePrintLayout(const Bank& bank, const QueryResult& result, bool paper,
                                    std::FILE* out, std::string* error) {
  std::vector<std::int32_t> pointers(kValueSlots);
  return WriteInBlocks(
      bank, result, false, out, error,
      [&](std::string& text, ReferenceNumber r, const std::string& /*name*/,
          const AbstractMatch* /*match*/) {
        text +=
            paper
                ? FormatPaperReference(ReadReferenceTexts(bank, r, pointers, kPaperFields, false))
                : FormatLineReference(ReadReferenceTexts(bank, r, pointers, kAllLineFields, false));
      });
}

// BibTeX, RIS and MEDLINE, as velmorandet-export writes them.
[[nodiscard]] bool WriteReferenceFormat(const Bank& bank, const QueryResult& result,
                                        ReferenceFormat format, std::FILE* out,
                                        std::string* error) {
  std::vector<std::int32_t> pointers;
  return WriteInBlocks(bank, result, false, out, error,
                       [&](std::string& text, ReferenceNumber r, const std::string& /*name*/,
                           const AbstractMatch* /*match*/) {
                         AppendReference(format, ReadWholeReference(bank, r, &pointers), &text);
                       });
}

}  // namespace

bool OutputPossible(const QueryResult& result, const OutputRequest& request, std::string* error) {
  switch (request.format) {
    case OutputFormat::kNumbers:
    case OutputFormat::kJson:
    case OutputFormat::kLines:
    case OutputFormat::kPaper:
    case OutputFormat::kBibtex:
    case OutputFormat::kRis:
    case OutputFormat::kMedline:
    case OutputFormat::kCsv:
    case OutputFormat::kTsv:
      return true;
    case OutputFormat::kNom:
      if (result.references.size() <= kMostNomReferences) return true;
      *error = "a reference-number file holds at most " + std::to_string(kMostNomReferences) +
               " references, not " + std::to_string(result.references.size()) +
               " (use --limit or another format)";
      return false;
  }
  return true;
}

bool WriteQueryOutput(const Bank& bank, const QueryResult& result, const OutputRequest& request,
                      std::FILE* out, std::vector<std::string>* /*warnings*/, std::string* error) {
  if (!OutputPossible(result, request, error)) return false;
  switch (request.format) {
    case OutputFormat::kNom:
      return WriteNom(bank, result, out, error);
    case OutputFormat::kLines:
    case OutputFormat::kPaper:
      return WritePrintLayout(bank, result, request.format == OutputFormat::kPaper, out, error);
    case OutputFormat::kBibtex:
      return WriteReferenceFormat(bank, result, ReferenceFormat::kBibtex, out, error);
    case OutputFormat::kRis:
      return WriteReferenceFormat(bank, result, ReferenceFormat::kRis, out, error);
    case OutputFormat::kMedline:
      return WriteReferenceFormat(bank, result, ReferenceFormat::kMedline, out, error);
    case OutputFormat::kCsv:
    case OutputFormat::kTsv: {
      TableWriter table(bank, request.format == OutputFormat::kCsv);
      std::string header;
      table.AppendHeader(header);
      if (!Write(out, header, error)) return false;
      return WriteInBlocks(bank, result, false, out, error,
                           [&](std::string& text, ReferenceNumber r, const std::string& /*name*/,
                               const AbstractMatch* /*match*/) { table.Append(text, r); });
    }
    case OutputFormat::kJson: {
      JsonReferenceWriter writer(bank);
      return WriteInBlocks(
          bank, result, false, out, error,
          [&](std::string& text, ReferenceNumber r, const std::string& /*name*/,
              const AbstractMatch* match) { writer.Append(text, r, match, request.alignments); });
    }
    case OutputFormat::kNumbers:
      break;
  }
  return WriteInBlocks(bank, result, true, out, error,
                       [&](std::string& text, ReferenceNumber r, const std::string& name,
                           const AbstractMatch* match) {
                         AppendNumbersLine(text, r, name, request.alignments ? match : nullptr);
                       });
}

std::string JsonString(std::string_view text) {
  static constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  const auto plain = [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; };
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && plain(text[run])) ++run;
    out.append(text.substr(i, run - i));
    if (run == text.size()) break;
    const char c = text[run];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte >= 0x80) {
      AppendCp437AsUtf8(byte, out);
    } else {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
    i = run + 1;
  }
  out += '"';
  return out;
}

}  // namespace velmorandet
