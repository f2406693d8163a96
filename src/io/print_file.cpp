#include "io/print_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "bank/field_kind.h"
#include "bank/text_expansion.h"
#include "io/checked_output.h"
#include "ui/colours.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "ui/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {


constexpr const char* kLineEnd = "\r\n";
constexpr int kWrapColumn = 78;

// The lines of the mark window, in the order of PrintState::marks.
constexpr std::array<const char*, 6> kMarkLines = {
    " INDEX and bank N ", " AUTHORS list", " TITLE", " JOURNAL", " KEYWORDS list", " ABSTRACT"};
constexpr int kMarkCount = static_cast<int>(kMarkLines.size());

enum Mark { kMarkIndex, kMarkAuthors, kMarkTitle, kMarkJournal, kMarkKeywords, kMarkAbstract };

bool IsBreakCharacter(char c) { return c == ' ' || c == ',' || c == '.' || c == '-'; }

// The expanded values of field kind of reference r, in order; empty when it has none. The
// TextPointers go through the IntermediateBuffer.
std::vector<std::string> FieldTexts(Session& session, std::int32_t r, FieldKind kind) {
  return FieldValueTexts(session.bank, r, kind, session.intermediate_buffer);
}

// The value of a single-valued field, or nullopt when the reference has none.
std::optional<std::string> FieldText(Session& session, std::int32_t r, FieldKind kind) {
  std::vector<std::string> texts = FieldTexts(session, r, kind);
  if (texts.empty()) return std::nullopt;
  return std::move(texts.front());
}

// The texts joined: each but the last followed by separator, the last by terminator.
std::string JoinTexts(const std::vector<std::string>& texts, std::string_view separator,
                      std::string_view terminator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    joined += texts[i];
    joined += i + 1 < texts.size() ? separator : terminator;
  }
  return joined;
}

// Authors as a paper's reference list gives them: "A, B and C".
std::string JoinPaperAuthors(const std::vector<std::string>& authors) {
  std::string joined;
  for (std::size_t i = 0; i < authors.size(); ++i) {
    joined += authors[i];
    if (i + 2 < authors.size()) joined += ", ";
    if (i + 2 == authors.size()) joined += " and ";
  }
  return joined;
}

std::string FormatVizAzerIefLike(Session& session, std::int32_t r) {
  const auto& marks = session.print.marks;
  const auto wanted = [&](Mark mark, FieldKind kind) {
    return marks[mark] && FieldPresent(session.bank, kind);
  };
  std::string out;
  if (wanted(kMarkIndex, kIndexNames)) {
    const std::string name = FieldText(session, r, kIndexNames).value_or("");
    out += Format("ID   %-15.15s   (Velmorandet bank N %ld)", name.c_str(), static_cast<long>(r));
    out += kLineEnd;
  }
  if (wanted(kMarkAuthors, kAuthors)) {
    const std::vector<std::string> authors = FieldTexts(session, r, kAuthors);
    if (!authors.empty()) AppendWrappedField(out, "RA   ", JoinTexts(authors, ", ", ";"));
  }
  if (wanted(kMarkTitle, kTitles)) {
    if (const auto title = FieldText(session, r, kTitles)) AppendWrappedField(out, "RT   ", *title);
  }
  if (wanted(kMarkJournal, kJournalReferences)) {
    if (const auto journal = FieldText(session, r, kJournalReferences)) {
      AppendWrappedField(out, "RL   ", *journal);
    }
  }
  if (wanted(kMarkKeywords, kKeywords)) {
    const std::vector<std::string> keywords = FieldTexts(session, r, kKeywords);
    if (!keywords.empty()) AppendWrappedField(out, "KW   ", JoinTexts(keywords, "; ", ""));
  }
  if (wanted(kMarkAbstract, kAbstracts)) {
    const std::string abstract = ReferenceAbstract(session.bank, r);
    if (!abstract.empty()) AppendWrappedField(out, "AB ", abstract);
  }
  out += "//";
  out += kLineEnd;
  return out;
}

std::string FormatPaperReference(Session& session, std::int32_t r) {
  std::string out;
  if (FieldPresent(session.bank, kAuthors)) {
    const std::vector<std::string> authors = FieldTexts(session, r, kAuthors);
    if (!authors.empty()) AppendWrappedField(out, "", JoinPaperAuthors(authors));
  }
  if (FieldPresent(session.bank, kTitles)) {
    if (auto title = FieldText(session, r, kTitles)) {
      std::erase(*title, '"');
      AppendWrappedField(out, "   ", *title);
    }
  }
  if (FieldPresent(session.bank, kJournalReferences)) {
    if (const auto journal = FieldText(session, r, kJournalReferences)) {
      AppendWrappedField(out, "   ", *journal);
    }
  }
  out += kLineEnd;
  return out;
}

// Writes text to the open print file; shows the output error when that fails. 1 on success.
int WriteToPrintFile(Session& session, std::string_view text) {
  if (WriteWholeText(session.print.file.get(), text)) return 1;
  ShowAlert(session.ui, kOutputErrorMessage);
  return 0;
}

// The print file opened for appending (created when absent), or null. A FIFO is refused: open()
// would wait for a reader, and a print that its reader stopped taking would end the program. A
// regular file or a device (a printer, /dev/null) is taken.
std::FILE* OpenForAppending(const std::string& name) {
  const int fd =
      open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "ab");
  if (file == nullptr) close(fd);
  return file;
}

void ShowMarkLine(Ui& ui, const PrintState& print, int row) {
  ui.console.GotoXY(1, row);
  ui.console.SetForeground(print.marks[static_cast<std::size_t>(row - 1)] ? kYellow : kBrown);
  ui.console.Put(kMarkLines[static_cast<std::size_t>(row - 1)]);
}

// The (un)mark window: Enter flips the mark of its line; Esc ends.
void ChooseFieldMarks(Session& session) {
  Ui& ui = session.ui;
  const WindowScope panel(ui, 20, 65, 10, 15, kGreen, kBlack,
                          "  Esc - exit, Enter - (un)mark field", " (Un)Mark Output Fields ");
  if (!panel.opened()) return;
  const std::uint8_t window_attr = ui.console.Attr();
  for (int row = 1; row <= kMarkCount; ++row) ShowMarkLine(ui, session.print, row);
  ui.console.SetAttr(window_attr);
  ui.console.GotoXY(1, 1);
  for (int row = SelectRowWithEnter(ui); row != 0; row = SelectRowWithEnter(ui)) {
    if (row > kMarkCount) continue;
    auto& mark = session.print.marks[static_cast<std::size_t>(row - 1)];
    mark = !mark;
    ShowMarkLine(ui, session.print, row);
    ui.console.SetAttr(window_attr);
    ui.console.GotoXY(1, row % kMarkCount + 1);
  }
}

}  // namespace

void AppendWrappedField(std::string& out, std::string_view prefix, std::string_view text) {
  const std::size_t p = prefix.size();
  const std::size_t width = p < kWrapColumn ? kWrapColumn - p : 1;
  const std::string continuation_lead(p, ' ');
  std::string_view lead = prefix;
  std::string_view rest = text;
  for (;;) {
    out += lead;
    std::size_t cut = rest.size();
    if (rest.size() > width) {
      std::size_t i = width;
      while (i > 0 && !IsBreakCharacter(rest[i])) --i;
      if (i > 0) cut = i + 1;
    }
    out += rest.substr(0, cut);
    out += kLineEnd;
    rest.remove_prefix(cut);
    if (rest.empty()) return;
    lead = continuation_lead;
  }
}

void WrapField(Session& session, std::string_view prefix, std::string_view text) {
  if (!session.print.open()) return;
  std::string lines;
  AppendWrappedField(lines, prefix, text);
  WriteToPrintFile(session, lines);
}

int PrintReference(Session& session, std::int32_t r) {
  if (!session.print.open()) {
    ShowAlert(session.ui, " Set i/o file please ! ");
    return 0;
  }
  const std::string text = session.print.style == OutputStyle::kVizAzerIefLike
                               ? FormatVizAzerIefLike(session, r)
                               : FormatPaperReference(session, r);
  return WriteToPrintFile(session, text);
}

void TogglePrintFile(Session& session) {
  Ui& ui = session.ui;
  if (session.print.open()) {
    ClosePrintFile(session);
    ShowNotice(ui, " Current output file closed! Continue..");
    return;
  }
  const WindowScope window(ui, 10, 75, 16, 16, kBlack, kLightGreen);
  if (!window.opened()) return;
  ui.console.Put(" Enter print filename->");
  std::string name;
  if (InputLine(ui, name) > 0) {
    std::FILE* file = OpenForAppending(name);
    if (file != nullptr) {
      // Unbuffered: every reference reaches the file (or fails) when it is printed.
      std::setvbuf(file, nullptr, _IONBF, 0);
      session.print.file.reset(file);
      session.print.file_name = name;
    }
  }
}

void ChooseOutputStyle(Session& session) {
  Ui& ui = session.ui;
  WindowScope menu(ui, 20, 65, 10, 11, kGreen, kBlack, " Select Output Style ");
  if (!menu.opened()) return;
  ui.console.Put(" Paper References List\n\r VizAzerIef-like Format ");
  ui.console.GotoXY(1, 1);
  for (int row = SelectRowWithEnter(ui); row != 0; row = SelectRowWithEnter(ui)) {
    if (row == 1) {
      menu.Close();
      session.print.style = OutputStyle::kPaperReferencesList;
      return;
    }
    if (row == 2) {
      menu.Close();
      session.print.style = OutputStyle::kVizAzerIefLike;
      ChooseFieldMarks(session);
      return;
    }
  }
}

void ClosePrintFile(Session& session) {
  if (!session.print.open()) return;
  const bool closed = std::fclose(session.print.file.release()) == 0;
  session.print.file_name.clear();
  if (!closed) ShowAlert(session.ui, kOutputErrorMessage);
}

}  // namespace velmorandet
