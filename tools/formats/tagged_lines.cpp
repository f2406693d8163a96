#include "formats/tagged_lines.h"

#include <algorithm>
#include <string_view>

namespace velmorandet {
namespace {

constexpr std::size_t kMedlineTagColumns = 4;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool OnlyBlanks(std::string_view text) {
  for (const char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// "TAG - value" of a line: true with *tag and *value set.
bool SplitTagLine(std::string_view line, TaggedSyntax syntax, std::string_view* tag,
                  std::string_view* value) {
  std::size_t dash = 0;
  if (syntax == TaggedSyntax::kMedline) {
    if (line.size() < kMedlineTagColumns + 1 || line[kMedlineTagColumns] != '-') return false;
    std::size_t end = 0;
    while (end < kMedlineTagColumns && (IsUpper(line[end]) || IsDigit(line[end]))) ++end;
    if (end == 0 || !OnlyBlanks(line.substr(end, kMedlineTagColumns - end))) return false;
    *tag = line.substr(0, end);
    dash = kMedlineTagColumns;
  } else {
    if (line.size() < 4 || !IsUpper(line[0]) || !(IsUpper(line[1]) || IsDigit(line[1])) ||
        line[2] != ' ') {
      return false;
    }
    dash = 2;
    while (dash < line.size() && line[dash] == ' ') ++dash;
    if (dash >= line.size() || line[dash] != '-') return false;
    *tag = line.substr(0, 2);
  }
  std::string_view rest = line.substr(dash + 1);
  if (!rest.empty() && !IsBlank(rest.front())) return false;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  *value = rest;
  return true;
}

class RecordSplitter {
 public:
  RecordSplitter(LineReader& lines, TaggedSyntax syntax, const ImportLimits& limits,
                 const std::function<bool(TaggedRecord&)>& take)
      : lines_(lines), syntax_(syntax), limits_(limits), take_(take) {}

  bool Run() {
    InputLine line;
    while (lines_.Next(&line)) {
      if (!Line(line)) return false;
    }
    return lines_.failed() ? false : End();
  }

 private:
  bool Line(const InputLine& line) {
    if (line.fault != LineFault::kNone) {
      if (!open_) Open(line.number);
      Fault(line.number, LineFaultText(line.fault, lines_.longest()));
      return true;
    }
    if (OnlyBlanks(line.text)) return syntax_ == TaggedSyntax::kMedline ? End() : true;
    std::string_view tag, value;
    const bool tagged = SplitTagLine(line.text, syntax_, &tag, &value);
    if (syntax_ == TaggedSyntax::kMedline) return MedlineLine(line, tagged, tag, value);
    return RisLine(line, tagged, tag, value);
  }

  bool MedlineLine(const InputLine& line, bool tagged, std::string_view tag,
                   std::string_view value) {
    if (!tagged) {
      if (open_ && IsBlank(line.text.front())) return Continue(line.text);
      if (!open_) Open(line.number);
      Fault(line.number, "not a MEDLINE line (\"TAG - value\" or a continuation expected)");
      return true;
    }
    if (tag == "PMID" && open_ && !record_.fields.empty() && !End()) return false;
    if (!open_) Open(line.number);
    AddField(tag, value, line.number);
    return true;
  }

  bool RisLine(const InputLine& line, bool tagged, std::string_view tag, std::string_view value) {
    if (tagged && tag == "TY") {
      if (open_ && !End()) return false;
      Open(line.number);
    }
    if (!open_) {
      Open(line.number);
      Fault(line.number, "text outside a record (a RIS record starts with a TY line)");
      return true;
    }
    if (!tagged) return Continue(line.text);
    if (tag == "ER") return End();
    AddField(tag, value, line.number);
    return true;
  }

  void Open(long number) {
    open_ = true;
    record_ = TaggedRecord();
    record_.first_line = number;
    bytes_ = 0;
  }

  void AddField(std::string_view tag, std::string_view value, long number) {
    if (!Count(value.size(), number)) return;
    if (value.size() > limits_.field_bytes) {
      FieldTooLong(tag, number);
      return;
    }
    TaggedField field;
    std::copy(tag.begin(), tag.end(), field.tag.begin());
    field.tag_size = tag.size();
    field.start = record_.text.size();
    field.size = value.size();
    field.line = number;
    record_.text.append(value);
    record_.fields.push_back(field);
  }

  void FieldTooLong(std::string_view tag, long number) {
    Fault(number, "field " + std::string(tag) + " longer than " +
                      std::to_string(limits_.field_bytes) + " bytes");
  }

  bool Continue(std::string_view text) {
    if (record_.fields.empty() || !record_.fault.empty()) return true;
    TaggedField& field = record_.fields.back();
    std::size_t lead = 0;
    while (lead < text.size() && IsBlank(text[lead])) ++lead;
    if (!Count(text.size() - lead + 1, field.line)) return true;
    // The field is the last: its value ends the record's text.
    if (field.size > 0) record_.text.push_back(' ');
    record_.text.append(text.substr(lead));
    field.size = record_.text.size() - field.start;
    if (field.size > limits_.field_bytes) FieldTooLong(field.Tag(), field.line);
    return true;
  }

  // Counts bytes of the record; false (the record then at fault) past its limit.
  bool Count(std::size_t bytes, long number) {
    if (!record_.fault.empty()) return false;
    bytes_ += bytes;
    if (bytes_ <= limits_.record_bytes) return true;
    Fault(number, "record longer than " + std::to_string(limits_.record_bytes) + " bytes");
    return false;
  }

  // The record's first fault; what it holds is dropped.
  void Fault(long number, const std::string& reason) {
    if (!record_.fault.empty()) return;
    record_.fault = lines_.source().name() + ":" + std::to_string(number) + ": " + reason;
    record_.fields = std::vector<TaggedField>();
    record_.text = std::string();
  }

  bool End() {
    if (!open_) return true;
    open_ = false;
    if (record_.fields.empty() && record_.fault.empty()) return true;
    return take_(record_);
  }

  LineReader& lines_;
  TaggedSyntax syntax_;
  const ImportLimits& limits_;
  const std::function<bool(TaggedRecord&)>& take_;
  TaggedRecord record_;
  bool open_ = false;
  std::size_t bytes_ = 0;
};

}  // namespace

bool ReadTaggedRecords(LineReader& lines, TaggedSyntax syntax, const ImportLimits& limits,
                       const std::function<bool(TaggedRecord&)>& take, std::string* error) {
  RecordSplitter splitter(lines, syntax, limits, take);
  if (splitter.Run()) return true;
  if (lines.failed()) *error = lines.source().error();
  return false;
}

}  // namespace velmorandet
