#include "mkbank/reference_parser.h"

#include <array>
#include <string_view>
#include <unordered_set>

#include "mkbank/index_names.h"
#include "mkbank/transliterate.h"

namespace velmorandet {
namespace {

enum FieldCode { kId, kRa, kRt, kRl, kKw, kAb, kCc, kFieldCodeCount };

struct FieldCodeInfo {
  std::string_view name;
  std::size_t print_indent;  // the indentation of the print file's continuation lines
};
constexpr std::array<FieldCodeInfo, kFieldCodeCount> kFieldCodes = {{
    {"ID", 5}, {"RA", 5}, {"RT", 5}, {"RL", 5}, {"KW", 5}, {"AB", 3}, {"CC", 5}}};

constexpr long kProgressLines = 4096;
constexpr std::string_view kBankNumberSuffix = "(Velmorandet bank N ";

bool IsBlank(char c) { return c == ' '; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t LeadingBlanks(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && IsBlank(line[n])) ++n;
  return n;
}

bool NeedsTransliteration(std::string_view line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

int FieldCodeOf(std::string_view code) {
  for (int i = 0; i < kFieldCodeCount; ++i) {
    if (kFieldCodes[i].name == code) return i;
  }
  return -1;
}

// Joins one more line of a field; text_column is where the line's text starts.
void AppendFieldLine(std::string& field, std::string_view line, std::size_t text_column,
                     std::size_t print_indent) {
  const std::string_view text = line.substr(text_column);
  if (text.empty()) return;
  if (!field.empty() && !IsBlank(field.back())) {
    const char last = field.back();
    const bool print_break =
        text_column == print_indent && (last == '.' || last == ',' || last == '-');
    if (!print_break) field.push_back(' ');
  }
  field.append(text);
}

std::vector<std::string> SplitValues(std::string_view text, std::string_view separators) {
  std::vector<std::string> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view value = Trim(text.substr(start, end - start));
    if (!value.empty()) values.emplace_back(value);
    start = end + 1;
  }
  return values;
}

// The index name of an ID line's text: without the "(Velmorandet bank N ...)" that the print
// file appends, upper case, at most kIndexNameLength characters.
std::string IndexNameOf(std::string_view text, bool* cut) {
  text = Trim(text);
  const std::size_t suffix = text.rfind(kBankNumberSuffix);
  if (suffix != std::string_view::npos && text.back() == ')') {
    std::string_view number = text.substr(suffix + kBankNumberSuffix.size());
    number.remove_suffix(1);
    if (!number.empty() && number.front() == '-') number.remove_prefix(1);
    bool digits = !number.empty();
    for (const char c : number) digits = digits && c >= '0' && c <= '9';
    if (digits) text = Trim(text.substr(0, suffix));
  }
  std::string name(text);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  *cut = name.size() > kIndexNameLength;
  if (*cut) name = std::string(Trim(std::string_view(name).substr(0, kIndexNameLength)));
  return name;
}

class Parser {
 public:
  Parser(const std::string& file_name, std::vector<SourceReference>* refs, ParseReport* report)
      : file_name_(file_name), refs_(refs), report_(report) {
    for (const SourceReference& ref : *refs) ids_.insert(ref.id);
  }

  bool Read(std::istream& in) {
    std::string raw;
    long number = 0;
    while (std::getline(in, raw)) {
      ++number;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      if (NeedsTransliteration(raw)) raw = transliterator_.ToAscii(raw, &report_->untransliterated);
      if (!Line(raw, number)) return false;
      if (report_->progress && number % kProgressLines == 0) report_->progress(number);
    }
    if (first_line_ != 0) return Fail(first_line_, "text after the last \"//\"");
    return true;
  }

 private:
  bool Line(std::string_view line, long number) {
    const std::size_t lead = LeadingBlanks(line);
    if (lead == line.size()) return true;
    if (lead > 0) {
      if (current_ < 0) return Fail(number, "continuation line with no field before it");
      AppendFieldLine(text_[current_], line, lead, kFieldCodes[current_].print_indent);
      return true;
    }
    if (line.substr(0, 2) == "//" && LeadingBlanks(line.substr(2)) == line.size() - 2) {
      return EndReference(number);
    }
    const int code =
        (line.size() == 2 || (line.size() > 2 && IsBlank(line[2]))) ? FieldCodeOf(line.substr(0, 2))
                                                                     : -1;
    if (code < 0) {
      const std::size_t word = line.find(' ');
      return Fail(number, "unknown line code \"" + std::string(line.substr(0, word)) + "\"");
    }
    if (first_line_ == 0) first_line_ = number;
    if (code == kId && field_line_[kId] != 0) return Fail(number, "second ID line in one reference");
    if (field_line_[code] == 0) field_line_[code] = number;
    current_ = code;
    const std::size_t text_column = 2 + LeadingBlanks(line.substr(2));
    if (text_[code].empty()) {
      text_[code].assign(line.substr(text_column));
    } else {
      AppendFieldLine(text_[code], line, text_column, kFieldCodes[code].print_indent);
    }
    return true;
  }

  bool EndReference(long number) {
    if (first_line_ == 0) return true;  // a "//" with nothing before it
    SourceReference ref;
    ref.line = static_cast<int>(first_line_);
    bool cut = false;
    ref.id = IndexNameOf(text_[kId], &cut);
    if (cut) ++report_->cut_ids;
    ref.authors = SplitValues(text_[kRa], ",;");
    ref.title = Trim(text_[kRt]);
    ref.journal = Trim(text_[kRl]);
    ref.keywords = SplitValues(text_[kKw], ";");
    ref.abstract = Trim(text_[kAb]);
    ref.cc = Trim(text_[kCc]);
    if (ref.title.empty() && ref.authors.empty()) {
      return Fail(first_line_, "reference with neither a title nor authors");
    }
    if (!ref.id.empty() && !ids_.insert(ref.id).second) {
      return Fail(field_line_[kId], "duplicate ID " + ref.id);
    }
    refs_->push_back(std::move(ref));
    Reset();
    (void)number;
    return true;
  }

  void Reset() {
    first_line_ = 0;
    current_ = -1;
    for (std::string& text : text_) text.clear();
    field_line_.fill(0);
  }

  bool Fail(long number, const std::string& message) {
    report_->error = file_name_ + ":" + std::to_string(number) + ": " + message;
    return false;
  }

  const std::string& file_name_;
  std::vector<SourceReference>* refs_;
  ParseReport* report_;
  AsciiTransliterator transliterator_;
  std::unordered_set<std::string> ids_;

  // The reference being read.
  long first_line_ = 0;  // 0: no field line yet
  int current_ = -1;     // the field that continuation lines extend
  std::array<std::string, kFieldCodeCount> text_;
  std::array<long, kFieldCodeCount> field_line_{};
};

}  // namespace

bool ParseReferences(std::istream& in, const std::string& file_name,
                     std::vector<SourceReference>* refs, ParseReport* report) {
  Parser parser(file_name, refs, report);
  return parser.Read(in);
}

bool AssignIndexNames(std::vector<SourceReference>* refs, const std::string& file_name,
                      std::string* error) {
  IndexNameAllocator allocator;
  for (const SourceReference& ref : *refs) {
    if (ref.id.empty()) continue;
    if (allocator.Taken(ref.id)) {
      *error = file_name + ":" + std::to_string(ref.line) + ": duplicate ID " + ref.id;
      return false;
    }
    allocator.Reserve(ref.id);
  }
  for (SourceReference& ref : *refs) {
    if (ref.id.empty()) ref.id = allocator.Allocate(IndexNameBase(ref));
  }
  return true;
}

}  // namespace velmorandet
