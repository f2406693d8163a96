#include "io/number_file.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "bank/conversion.h"
#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "bank/text_expansion.h"
#include "io/checked_output.h"
#include "io/print_file.h"
#include "ui/colours.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "ui/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {


constexpr int kFieldWidth = 12;
constexpr int kFieldsPerLine = 80 / kFieldWidth;
constexpr const char* kLineEnd = "\r\n";
// Longest token the reader takes; a longer one is read as an empty token, which is neither a
// number nor an index name (no real number or index name is that long, and cutting one could
// make it read as a different one).
constexpr std::size_t kMaxTokenLength = 64;

constexpr const char* kIoMenuLines =
    "  OUTPUT FROM BUFFER object numbers and indexes to file\n\r"
    "  READ TO BUFFER object numbers from file\n\r"
    "  OPEN/CLOSE PRINT FILE for references data output\n\r"
    "  SPECIFY INFORMATION FIELDS for output\n\r"
    "  PRINT INFORMATION about buffer references to file";

// Writes the entries with a line break before the 1st, 7th, 13th ... entry and one at the end.
template <typename Entry, typename FormatEntry>
std::string FormatPart(std::span<const Entry> entries, FormatEntry format_entry) {
  std::string text = Format(" %d", static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i % kFieldsPerLine == 0) text += kLineEnd;
    text += format_entry(entries[i]);
  }
  text += kLineEnd;
  return text;
}

// A token, or nullopt at the end of the file.
class TokenReader {
 public:
  explicit TokenReader(std::FILE* file) : file_(file) {}

  std::optional<std::string> Next() {
    int c = std::getc(file_);
    while (c != EOF && IsSpace(c)) c = std::getc(file_);
    if (c == EOF) return std::nullopt;
    std::string token;
    bool overlong = false;
    for (; c != EOF && !IsSpace(c); c = std::getc(file_)) {
      if (token.size() < kMaxTokenLength) {
        token += static_cast<char>(c);
      } else {
        overlong = true;
      }
    }
    if (overlong) token.clear();
    return token;
  }

 private:
  static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  std::FILE* file_;
};

// A whole token that is a signed decimal within [low, high].
std::optional<std::int32_t> ParseDecimalToken(const std::optional<std::string>& token,
                                              std::int32_t low, std::int32_t high) {
  if (!token || token->empty()) return std::nullopt;
  const std::string_view digits =
      (*token)[0] == '-' || (*token)[0] == '+' ? std::string_view(*token).substr(1) : *token;
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int32_t value = 0;
  if (!ParseLong(*token, &value) || value < low || value > high) return std::nullopt;
  return value;
}

// An index name that can stand as one token in the file.
bool WritableIndexName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= ' ' || c > '~') return false;
  }
  return name != kMissingIndexName;
}

// The index names of the buffered references, in buffer order. Their TextPointers go through
// the ObjectList first, at the references' buffer positions.
std::vector<std::string> IndexNamesOfBuffer(Session& session) {
  const auto entries = session.buffer.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::int32_t& pointer = session.object_list[i];
    pointer = 0;
    if (FieldValuesOfReference(session.bank, entries[i], std::span(&pointer, 1), kIndexNames) !=
        1) {
      pointer = 0;
    }
  }
  std::vector<std::string> names;
  OpenFileSet(session.bank, 2, kIndexNames);
  std::string name;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    name.clear();
    const std::int32_t pointer = session.object_list[i];
    if (pointer != 0) ExpandText(session.bank, kIndexNames, name, pointer);
    names.push_back(WritableIndexName(name) ? name : std::string(kMissingIndexName));
  }
  CloseSlot(session.bank, BankSlot::kDictionary);
  CloseSlot(session.bank, BankSlot::kText);
  return names;
}

// Writes question into the top window and asks (y/n); true unless the answer is N (Y and Esc
// say yes).
bool AskUnlessNo(Ui& ui, std::string_view question) {
  ui.console.Put(question);
  char answer = 0;
  const int key = AskYesNo(ui, &answer);
  return key == -1 || answer != 'N';
}

// AskUnlessNo in a one-row window of its own at row.
bool AskInRowWindow(Ui& ui, int row, std::string_view question) {
  OpenWindow(ui, 5, 75, row, row, kBlack, kLightGreen);
  const bool yes = AskUnlessNo(ui, question);
  CloseWindow(ui);
  return yes;
}

// Appends r when it is a valid reference not yet buffered. False when the buffer overflowed
// (the warning shown): the reading stops.
bool AppendReadReference(Session& session, std::int32_t r) {
  ReferenceBuffer& buffer = session.buffer;
  if (!session.ValidReference(r) || buffer.Contains(r)) return true;
  if (buffer.Count() > kBufferCapacity || !buffer.Append(r) || buffer.Count() > kBufferCapacity) {
    ShowAlert(session.ui, " Internal buffer overflow! Cut some data.. ");
    return false;
  }
  return true;
}

void PrintBuffer(Session& session) {
  if (!session.print.open()) {
    ShowAlert(session.ui, " Open i/o file please ! ");
    return;
  }
  for (std::int32_t r : session.buffer.Entries()) {
    if (PrintReference(session, r) != 1) return;
  }
  ShowNotice(session.ui, " Output finished! Continue..");
}

}  // namespace

std::string FormatNumberPart(std::span<const std::int32_t> numbers) {
  const std::string number_format = Format("%%-%dld", kFieldWidth);
  return FormatPart(numbers, [&number_format](std::int32_t number) {
    return Format(number_format.c_str(), static_cast<long>(number));
  });
}

std::string FormatIndexPart(const std::vector<std::string>& names) {
  return FormatPart(std::span(names), [](const std::string& name) {
    return name.size() >= kFieldWidth ? name : name + std::string(kFieldWidth - name.size(), ' ');
  });
}

NumberFileContents ReadNumberFileContents(std::FILE* file) {
  NumberFileContents contents;
  TokenReader tokens(file);
  const auto count = ParseDecimalToken(tokens.Next(), 0, std::numeric_limits<std::int16_t>::max());
  if (count) {
    contents.status = NumberFileStatus::kRead;
    for (std::int32_t i = 0; i < *count; ++i) {
      const auto number = ParseDecimalToken(tokens.Next(), std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max());
      if (!number) {
        contents.status = NumberFileStatus::kStructureError;
        break;
      }
      contents.numbers.push_back(*number);
    }
  }
  if (contents.status == NumberFileStatus::kRead) {
    const auto second_count = ParseDecimalToken(tokens.Next(), *count, *count);
    bool complete = second_count.has_value();
    for (std::int32_t i = 0; complete && i < *count; ++i) {
      auto name = tokens.Next();
      complete = name.has_value() && *name != kMissingIndexName;
      if (complete) contents.names.push_back(std::move(*name));
    }
    contents.index_part = complete;
    if (!complete) contents.names.clear();
  }
  if (std::ferror(file)) contents.status = NumberFileStatus::kReadError;
  if (contents.status != NumberFileStatus::kRead) contents.numbers.clear();
  return contents;
}

void IoBlock(Session& session) {
  Ui& ui = session.ui;
  if (!OpenPanel(ui, 10, 70, 6, 10, kBlack, kGreen, " Esc - exit, Enter - start operation",
                 " Select Input/Output Operation ")) {
    return;
  }
  ui.console.Put(kIoMenuLines);
  ui.console.GotoXY(1, 1);
  for (int row = SelectRowWithEnter(ui); row != 0; row = SelectRowWithEnter(ui)) {
    switch (row) {
      case 1: WriteNumberFile(session); break;
      case 2: ReadNumberFile(session); break;
      case 3: TogglePrintFile(session); break;
      case 4: ChooseOutputStyle(session); break;
      case 5: PrintBuffer(session); break;
      default: break;
    }
  }
  CloseWindow(ui);
}

void WriteNumberFile(Session& session) {
  Ui& ui = session.ui;
  OpenWindow(ui, 5, 75, 12, 12, kBlack, kLightGreen);
  ui.console.Put(" Enter reference numbers filename->");
  std::string name;
  if (InputLine(ui, name) <= 0) {
    CloseWindow(ui);
    return;
  }
  ReplacingFile file;
  if (!file.Begin(name)) {
    ShowAlert(ui, "Can't open output file!");
    CloseWindow(ui);
    return;
  }
  std::string text = FormatNumberPart(session.buffer.Entries());
  ui.console.ClearWindow();
  if (AskUnlessNo(ui, " Output indexes for bank version independence?")) {
    text += FormatIndexPart(IndexNamesOfBuffer(session));
  }
  if (file.Commit(text)) {
    ShowNotice(ui, " Output finished! Continue..");
  } else {
    ShowAlert(ui, kOutputErrorMessage);
  }
  CloseWindow(ui);
}

void ReadNumberFile(Session& session) {
  Ui& ui = session.ui;
  if (!session.buffer.Empty() && !AskInRowWindow(ui, 13, " Append old buffer?")) {
    session.buffer.Clear();
  }
  std::string path;
  PickFile(ui, " Enter reference numbers filename ", "*.nom", path);
  if (path.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ShowAlert(ui, "Can't open read file!");
    return;
  }
  const NumberFileContents contents = ReadNumberFileContents(file);
  std::fclose(file);
  if (contents.status == NumberFileStatus::kReadError) {
    ShowAlert(ui, "Can't open read file!");
    return;
  }
  if (contents.status == NumberFileStatus::kStructureError) {
    ShowAlert(ui, " Error in NumberFile structure (numbers part)!");
    return;
  }
  if (contents.index_part &&
      AskInRowWindow(ui, 13, " Indexes found.. Check numbers for correctness?")) {
    for (const std::string& name : contents.names) {
      if (!AppendReadReference(session, FindReferenceByIndex(session.bank, name))) return;
    }
    ShowNotice(ui, " OK, continue..");
    return;
  }
  for (std::int32_t number : contents.numbers) {
    if (!AppendReadReference(session, number)) return;
  }
  ShowNotice(ui, " OK! WARNING: You use version-dependent file! Continue..");
}

}  // namespace velmorandet
