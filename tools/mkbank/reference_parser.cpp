#include "mkbank/reference_parser.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <thread>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/ascii_fold.h"
#include "base/byte_ranges.h"
#include "mkbank/index_names.h"
#include "mkbank/transliterate.h"
#include "mkbank/worker_thread.h"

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
constexpr std::size_t kReadBlockBytes = 1 << 20;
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

bool NeedsTransliteration(std::string_view line) { return !AllBytesWithin(line, 0x20, 0x7e); }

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

// Takes a reference read and the number of its ID line (0: none).
using ReferenceEmitter = std::function<bool(SourceReference&& ref, long id_line)>;

bool ReadError(const std::string& file_name, ParseReport* report) {
  report->error = file_name + ": read error";
  return false;
}

class Parser {
 public:
  Parser(const std::string& file_name, ReferenceEmitter emit, ParseReport* report)
      : file_name_(file_name), emit_(std::move(emit)), report_(report) {}

  // Reads the lines of data, a run of whole references (or the input's end, when last) whose
  // first line is number first_line.
  bool ReadChunk(std::string_view data, long first_line, bool last) {
    long number = first_line - 1;
    while (!data.empty()) {
      const std::size_t newline = data.find('\n');
      const std::string_view line = data.substr(0, newline);
      data.remove_prefix(newline == std::string_view::npos ? data.size() : newline + 1);
      if (!TakeLine(line, ++number)) return false;
    }
    if (last && first_line_ != 0) return Fail(first_line_, "text after the last \"//\"");
    return true;
  }

  // Reads in in blocks and splits them into lines (a last line without '\n' counts).
  bool Read(std::istream& in) {
    std::vector<char> block(kReadBlockBytes);
    std::string carried;  // the start of a line that goes on in the next block
    long number = 0;
    while (in) {
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      const char* p = block.data();
      const char* const end = p + in.gcount();
      while (p < end) {
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (newline == nullptr) {
          carried.append(p, end);
          break;
        }
        std::string_view line(p, static_cast<std::size_t>(newline - p));
        if (!carried.empty()) {
          carried.append(line);
          line = carried;
        }
        if (!TakeLine(line, ++number)) return false;
        carried.clear();
        p = newline + 1;
      }
    }
    if (in.bad()) return ReadError(file_name_, report_);
    if (!carried.empty() && !TakeLine(carried, ++number)) return false;
    if (first_line_ != 0) return Fail(first_line_, "text after the last \"//\"");
    return true;
  }

 private:
  bool TakeLine(std::string_view line, long number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (cr_line_ == 0 && line.find('\r') != std::string_view::npos) cr_line_ = number;
    if (NeedsTransliteration(line)) {
      ascii_ = transliterator_.ToAscii(line, &report_->untransliterated);
      line = ascii_;
    }
    if (!Line(line, number)) return false;
    if (report_->progress && number % kProgressLines == 0) report_->progress(number);
    return true;
  }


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
    if (code < 0) return Fail(number, "unknown line code \"" + LineCodeExcerpt(line) + "\"");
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
    const long id_line = field_line_[kId];
    Reset();
    (void)number;
    return emit_(std::move(ref), id_line);
  }

  void Reset() {
    first_line_ = 0;
    cr_line_ = 0;
    current_ = -1;
    for (std::string& text : text_) text.clear();
    field_line_.fill(0);
  }

  // A reference read with CR-only line ends is one long line that fails somewhere: that is said
  // instead of what failed.
  bool Fail(long number, const std::string& message) {
    if (cr_line_ != 0) {
      number = cr_line_;
      report_->error = file_name_ + ":" + std::to_string(number) +
                       ": line ends not recognised (CR alone ends no line; LF or CR LF expected)";
      return false;
    }
    report_->error = file_name_ + ":" + std::to_string(number) + ": " + message;
    return false;
  }

  const std::string& file_name_;
  ReferenceEmitter emit_;
  ParseReport* report_;
  AsciiTransliterator transliterator_;
  std::string ascii_;  // the transliterated line

  // The reference being read.
  long first_line_ = 0;  // 0: no field line yet
  long cr_line_ = 0;     // the first of its lines that holds a CR before its end, or 0
  int current_ = -1;     // the field that continuation lines extend
  std::array<std::string, kFieldCodeCount> text_;
  std::array<long, kFieldCodeCount> field_line_{};
};

// Where a chunk of whole references may end in data: just after the last line that is "//" (and
// blanks), or 0 when there is none.
std::size_t LastReferenceEnd(std::string_view data) {
  std::size_t end = data.size();
  while (end > 0) {
    const std::size_t at = data.rfind("\n//", end - 1);
    if (at == std::string_view::npos) return 0;
    const std::size_t line_end = data.find('\n', at + 1);
    if (line_end != std::string_view::npos) {
      std::string_view line = data.substr(at + 3, line_end - at - 3);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (LeadingBlanks(line) == line.size()) return line_end + 1;
    }
    end = at;
  }
  return 0;
}

// One chunk of the input, read on a worker: its references (with their ID lines) and its report.
struct Chunk {
  std::string data;
  long first_line = 1;
  long end_line = 1;  // the number of the line after the chunk
  bool last = false;
  bool read = false;
  std::vector<std::pair<SourceReference, long>> refs;
  ParseReport report;
};

void ReadChunkOn(const std::string& file_name, Chunk& chunk) {
  Parser parser(
      file_name,
      [&chunk](SourceReference&& ref, long id_line) {
        chunk.refs.emplace_back(std::move(ref), id_line);
        return true;
      },
      &chunk.report);
  chunk.read = parser.ReadChunk(chunk.data, chunk.first_line, chunk.last);
  chunk.data = std::string();
}

// Reads in in chunks of whole references, each on a worker thread, at most threads at a time; the
// references go to emit in input order, and the first failure in input order is the one reported.
bool ReadInChunks(std::istream& in, const std::string& file_name, unsigned threads,
                  const ReferenceEmitter& emit, ParseReport* report) {
  std::deque<std::pair<WorkerThread, std::shared_ptr<Chunk>>> reading;
  std::shared_ptr<Chunk> spent;  // taken, freed by the next worker rather than by this thread
  const auto take_oldest = [&]() {
    reading.front().first.join();
    Chunk& chunk = *reading.front().second;
    bool taken = true;
    for (auto& [ref, id_line] : chunk.refs) {
      taken = taken && emit(std::move(ref), id_line);
    }
    report->untransliterated += chunk.report.untransliterated;
    report->cut_ids += chunk.report.cut_ids;
    if (taken && !chunk.read) report->error = chunk.report.error;
    if (taken && chunk.read && report->progress) report->progress(chunk.end_line - 1);
    spent = std::move(reading.front().second);
    reading.pop_front();
    return taken && chunk.read;
  };
  const auto stop = [&]() {
    for (auto& [thread, chunk] : reading) thread.Wait();  // the first failure is reported
    return false;
  };
  std::string pending;
  long next_line = 1;
  while (in) {
    const std::size_t had = pending.size();
    pending.resize(had + kReadBlockBytes);
    in.read(pending.data() + had, static_cast<std::streamsize>(kReadBlockBytes));
    pending.resize(had + static_cast<std::size_t>(in.gcount()));
    if (in.bad()) break;
    const bool last = !in;
    const std::size_t cut = last ? pending.size() : LastReferenceEnd(pending);
    if (cut == 0 && !last) continue;
    auto chunk = std::make_shared<Chunk>();
    chunk->data = std::move(pending);  // the chunk keeps the block; the short rest is copied
    pending.assign(chunk->data, cut);
    chunk->data.resize(cut);
    chunk->first_line = next_line;
    next_line += static_cast<long>(std::count(chunk->data.begin(), chunk->data.end(), '\n'));
    chunk->end_line = next_line;
    chunk->last = last;
    if (reading.size() == threads && !take_oldest()) return stop();
    WorkerThread worker([&file_name, chunk, spent]() mutable {
      spent.reset();
      ReadChunkOn(file_name, *chunk);
    });
    spent.reset();
    reading.emplace_back(std::move(worker), std::move(chunk));
  }
  while (!reading.empty()) {
    if (!take_oldest()) return stop();
  }
  if (in.bad()) return ReadError(file_name, report);
  return true;
}

}  // namespace

bool IdSet::Insert(std::string_view id) {
  if (starts_.empty()) starts_.push_back(0);
  if (starts_.size() * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = std::hash<std::string_view>()(id) & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    if (At(slots_[at] - 1) == id) return false;
  }
  text_.append(id);
  starts_.push_back(text_.size());
  slots_[at] = static_cast<std::uint32_t>(starts_.size() - 1);
  return true;
}

std::string_view IdSet::At(std::uint32_t k) const {
  return std::string_view(text_).substr(starts_[k], starts_[k + 1] - starts_[k]);
}

void IdSet::Grow() {
  slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t k = 0; k + 1 < starts_.size(); ++k) {
    std::size_t at = std::hash<std::string_view>()(At(k)) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = k + 1;
  }
}

bool ParseReferences(std::istream& in, const std::string& file_name, const ReferenceSink& sink,
                     ParseReport* report) {
  // IDs are checked here, in input order, whoever read the reference.
  const ReferenceEmitter emit = [&](SourceReference&& ref, long id_line) {
    if (!ref.id.empty() && !report->ids.Insert(ref.id)) {
      report->error = file_name + ":" + std::to_string(id_line) + ": duplicate ID " + ref.id;
      return false;
    }
    return sink(std::move(ref), &report->error);
  };
  const unsigned threads = WorkerThreads(report->threads);
  if (threads > 1) return ReadInChunks(in, file_name, threads, emit, report);
  Parser parser(file_name, emit, report);
  return parser.Read(in);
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
