#include "formats/line_format_reader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/ascii_fold.h"
#include "formats/duplicate_keys.h"
#include "formats/imported_record.h"
#include "formats/input_source.h"
#include "formats/record_pipeline.h"
#include "formats/reference_readers.h"
#include "mkbank/index_names.h"
#include "mkbank/worker_thread.h"

namespace velmorandet {
namespace {

enum FieldCode { kId, kRa, kRt, kRl, kKw, kAb, kCc, kFieldCodeCount };

struct FieldCodeInfo {
  std::string_view name;
  std::size_t print_indent;  // the indentation of the print file's continuation lines
};
constexpr std::array<FieldCodeInfo, kFieldCodeCount> kFieldCodes = {
    {{"ID", 5}, {"RA", 5}, {"RT", 5}, {"RL", 5}, {"KW", 5}, {"AB", 3}, {"CC", 5}}};

constexpr std::size_t kLineCodeExcerpt = 16;  // characters of an unknown line code shown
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
  return std::any_of(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte > 0x7E;
  });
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
  std::string name = UpperAscii(text);
  *cut = name.size() > kIndexNameLength;
  if (*cut) name = std::string(Trim(std::string_view(name).substr(0, kIndexNameLength)));
  return name;
}

// The start of an unknown line code for a message: its first word, at most kLineCodeExcerpt
// characters ("..." marks a cut).
std::string LineCodeExcerpt(std::string_view line) {
  const std::string_view word = line.substr(0, line.find(' '));
  if (word.size() <= kLineCodeExcerpt) return std::string(word);
  return std::string(word.substr(0, kLineCodeExcerpt)) + "...";
}

// The PMID and DOI that a cc text names, "PMID 123; DOI 10.1/x".
void IdentifiersOfCc(std::string_view cc, ImportedRecord* record) {
  record->pmid = PmidOfCc(cc);
  record->doi = PlainDoi(DoiOfCc(cc));
}

// One reference's lines as the reader's thread cuts them out: up to its "//", blank lines left
// out, or the reference's first fault.
struct LineBlock {
  std::string text;           // the lines, each ended by '\n'
  std::vector<long> numbers;  // the number of each line
  std::string fault;
  bool unended = false;  // the input ended before its "//"
};

// Parses the lines of one reference into its record, on the pipeline's threads.
class LineMapper {
 public:
  LineMapper(RecordTexts& texts, const ReaderContext& context) : texts_(texts), context_(context) {}

  void Map(LineBlock& block, std::vector<MappedRecord>& out) { out.push_back(Parse(block)); }

 private:
  MappedRecord Parse(LineBlock& block) {
    Reset();
    if (!block.fault.empty()) return Malformed(std::move(block.fault));
    std::string_view text = block.text;
    for (const long number : block.numbers) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end + 1);
      if (NeedsTransliteration(line)) {
        ascii_ = texts_.Ascii(line);
        line = ascii_;
      }
      Line(line, number);
      if (!fault_.empty()) return Malformed(std::move(fault_));
    }
    if (block.unended) {
      return Malformed(context_.input.name() + ":" + std::to_string(block.numbers.front()) +
                       ": text after the last \"//\"");
    }
    return EndReference(block.numbers.front());
  }

  void Line(std::string_view line, long number) {
    const std::size_t lead = LeadingBlanks(line);
    if (lead > 0) {
      if (current_ < 0) return Fail(number, "continuation line with no field before it");
      AppendFieldLine(text_[current_], line, lead, kFieldCodes[current_].print_indent);
      return CheckFieldSize(number);
    }
    const int code = (line.size() == 2 || (line.size() > 2 && IsBlank(line[2])))
                         ? FieldCodeOf(line.substr(0, 2))
                         : -1;
    if (code < 0) return Fail(number, "unknown line code \"" + LineCodeExcerpt(line) + "\"");
    if (code == kId && id_given_) return Fail(number, "second ID line in one reference");
    id_given_ = id_given_ || code == kId;
    current_ = code;
    const std::size_t text_column = 2 + LeadingBlanks(line.substr(2));
    if (text_[code].empty()) {
      text_[code].assign(line.substr(text_column));
    } else {
      AppendFieldLine(text_[code], line, text_column, kFieldCodes[code].print_indent);
    }
    CheckFieldSize(number);
  }

  void CheckFieldSize(long number) {
    if (text_[current_].size() <= context_.limits.field_bytes) return;
    Fail(number, std::string(kFieldCodes[current_].name) + " field longer than " +
                     std::to_string(context_.limits.field_bytes) + " bytes");
  }

  MappedRecord EndReference(long first_line) {
    ImportedRecord record;
    record.from_lines = true;
    SourceReference& ref = record.ref;
    ref.id = IndexNameOf(text_[kId], &record.id_cut);
    ref.authors = SplitValues(text_[kRa], ",;");
    ref.title = Trim(text_[kRt]);
    ref.journal = Trim(text_[kRl]);
    ref.keywords = SplitValues(text_[kKw], ";");
    ref.abstract = Trim(text_[kAb]);
    ref.cc = Trim(text_[kCc]);
    IdentifiersOfCc(ref.cc, &record);
    const std::size_t year = ref.journal.rfind('(');
    if (year != std::string::npos) record.year = YearIn(std::string_view(ref.journal).substr(year));
    if (ref.title.empty() && ref.authors.empty()) {
      return Malformed(context_.input.name() + ":" + std::to_string(first_line) +
                       ": reference with neither a title nor authors");
    }
    return {std::move(record), first_line, ""};
  }

  static MappedRecord Malformed(std::string fault) { return {{}, 0, std::move(fault)}; }

  void Reset() {
    current_ = -1;
    id_given_ = false;
    fault_.clear();
    for (std::string& text : text_) text.clear();
  }

  void Fail(long number, const std::string& message) {
    if (fault_.empty()) {
      fault_ = context_.input.name() + ":" + std::to_string(number) + ": " + message;
    }
  }

  RecordTexts& texts_;
  const ReaderContext& context_;
  std::string ascii_;  // the transliterated line
  int current_ = -1;   // the field that continuation lines extend
  bool id_given_ = false;
  std::string fault_;
  std::array<std::string, kFieldCodeCount> text_;
};

// Cuts the input into references at their "//" lines.
class LineSplitter {
 public:
  LineSplitter(ReaderContext& context, RecordPipeline<LineBlock, LineMapper>& pipeline)
      : context_(context), pipeline_(pipeline) {}

  bool Read(LineReader& lines) {
    InputLine line;
    while (lines.Next(&line)) {
      if (!TakeLine(line)) return false;
    }
    if (lines.failed()) return false;
    if (!block_.numbers.empty() || !block_.fault.empty()) {
      block_.unended = true;
      if (!Submit()) return false;
    }
    return pipeline_.Finish();
  }

 private:
  bool TakeLine(const InputLine& line) {
    if (line.fault != LineFault::kNone) {
      Fail(line.number, LineFaultText(line.fault, context_.limits.record_bytes));
      return true;
    }
    const std::string_view text = line.text;
    const std::size_t lead = LeadingBlanks(text);
    if (lead == text.size()) return true;
    if (lead == 0 && text.substr(0, 2) == "//" &&
        LeadingBlanks(text.substr(2)) == text.size() - 2) {
      return (block_.numbers.empty() && block_.fault.empty()) || Submit();
    }
    if (!block_.fault.empty()) return true;
    if (block_.text.size() + text.size() >= context_.limits.record_bytes) {
      Fail(line.number,
           "reference longer than " + std::to_string(context_.limits.record_bytes) + " bytes");
      return true;
    }
    block_.text.append(text);
    block_.text.push_back('\n');
    block_.numbers.push_back(line.number);
    return true;
  }

  // The reference's first fault; the rest of it is read past.
  void Fail(long number, const std::string& reason) {
    if (!block_.fault.empty()) return;
    block_.fault = context_.input.name() + ":" + std::to_string(number) + ": " + reason;
    block_.text = std::string();
  }

  bool Submit() {
    const std::size_t bytes = block_.text.size();
    const bool going_on = pipeline_.Submit(std::move(block_), bytes);
    block_ = LineBlock();
    return going_on;
  }

  ReaderContext& context_;
  RecordPipeline<LineBlock, LineMapper>& pipeline_;
  LineBlock block_;
};

// The sink of ParseReferences: every reference to the caller's sink, IDs checked against the
// report's, the first fault the error.
class ReportingSink : public RecordSink {
 public:
  ReportingSink(const ReferenceSink& sink, ParseReport* report, const std::string& file_name)
      : sink_(sink), report_(report), file_name_(file_name) {}

  bool Take(ImportedRecord&& record) override {
    if (record.id_cut) ++report_->cut_ids;
    SourceReference& ref = record.ref;
    if (!ref.id.empty() && !report_->ids.Insert(ref.id)) {
      report_->error = file_name_ + ":" + std::to_string(ref.line) + ": duplicate ID " + ref.id;
      return false;
    }
    return sink_(std::move(ref), &report_->error);
  }
  bool Skip(const std::string& message) override {
    report_->error = message;
    return false;
  }
  void Warn(const std::string&) override {}

 private:
  const ReferenceSink& sink_;
  ParseReport* report_;
  const std::string& file_name_;
};

}  // namespace

bool ReadLineFormatRecords(ReaderContext& context, std::string* error) {
  LineReader lines(context.input, context.limits.record_bytes);
  RecordPipeline<LineBlock, LineMapper> pipeline(context);
  LineSplitter splitter(context, pipeline);
  if (splitter.Read(lines)) return true;
  if (lines.failed()) *error = context.input.error();
  return false;
}

bool ParseReferences(std::istream& in, const std::string& file_name, const ReferenceSink& sink,
                     ParseReport* report) {
  std::string text;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    report->error = file_name + ": read error";
    return false;
  }
  InputSource input;
  input.OpenText(file_name, std::move(text));
  const ImportLimits limits;
  ReportingSink reporting(sink, report, file_name);
  RecordTexts texts(&report->counts);
  ReaderContext context{input, limits, reporting, texts, WorkerThreads(report->threads)};
  std::string error;
  if (ReadLineFormatRecords(context, &error)) return true;
  if (!error.empty()) report->error = file_name + ": read error";
  return false;
}

bool ParseReferences(std::istream& in, const std::string& file_name,
                     std::vector<SourceReference>* refs, ParseReport* report) {
  for (const SourceReference& ref : *refs) report->ids.Insert(ref.id);
  return ParseReferences(
      in, file_name,
      [refs](SourceReference&& ref, std::string*) {
        refs->push_back(std::move(ref));
        return true;
      },
      report);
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
