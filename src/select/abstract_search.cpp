#include "select/abstract_search.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "bank/record_access.h"
#include "bank/text_expansion.h"
#include "buffer/buffer_operations.h"
#include "select/object_search.h"
#include "select/progress_map.h"
#include "select/scan.h"
#include "select/scan_poll.h"
#include "search/wildcard.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kCounterColumn = 22;
constexpr int kWorkRow = 8, kSelectedRow = 9, kHomologyRow = 13, kAlignmentRow = 14;

// The alignment walk: from the second character on, "-" takes any text character, an equal
// character restores the allowance, a differing one uses a unit of it.
bool AlignmentWalkPasses(std::string_view text, std::string_view context, int allowance) {
  int left = allowance;
  for (std::size_t i = 1; i < context.size(); ++i) {
    if (i >= text.size()) return false;
    if (context[i] == '-') continue;
    if (context[i] == text[i]) {
      left = allowance;
    } else if (left == 0) {
      return false;
    } else {
      --left;
    }
  }
  return true;
}

// Writes value as "%5ld" at (column, row) of the current window.
void PutNumberAt(Console& console, int column, int row, long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const int length = static_cast<int>(result.ptr - digits);
  console.GotoXY(column, row);
  for (int pad = length; pad < 5; ++pad) console.PutChar(' ');
  console.Put(std::string_view(digits, length));
}

// The alignment at rows 14 to 16: " SEQ N   %5ld " and the context, the marks, " Position %5d "
// and the text, so that the three start in column 17. A reference number of more than five
// digits widens both number fields alike and moves the three together. The rows are not
// cleared: the progress map's frame lies on the first of them. A search meets its references in
// increasing order, so each display covers the one before.
void DrawAlignment(Console& console, std::int32_t reference, std::string_view context,
                   std::string_view marks, std::string_view text, int position) {
  const int digits =
      std::max(5, static_cast<int>(Format("%ld", static_cast<long>(reference)).size()));
  console.GotoXY(2, kAlignmentRow);
  console.Printf(" SEQ N   %*ld ", digits, static_cast<long>(reference));
  console.Put(context);
  console.Put("\n\r");
  console.Put(std::string(11 + digits, ' '));  // the width of the SEQ field and its column
  console.Put(marks);
  console.Printf("\n\r Position %*d ", digits, position);
  console.Put(text);
}

void OpenAbstractFiles(Bank& bank) {
  OpenFileSet(bank, 0, kAbstracts);
  OpenFileSet(bank, 1, kAbstracts);
}

void CloseAbstractFiles(Bank& bank) {
  CloseSlot(bank, BankSlot::kValue);
  CloseSlot(bank, BankSlot::kDictionary);
}

// The bound of the references searched, from the journal reference table.
std::int32_t SearchBound(Bank& bank) {
  OpenFileSet(bank, 0, kJournalReferences);
  const std::int32_t bound = ReadableEndRecord(bank, BankSlot::kValue, 4);
  CloseSlot(bank, BankSlot::kValue);
  return bound;
}

class AbstractSearch {
 public:
  AbstractSearch(Session& session, std::string context, bool mismatches)
      : session_(session), context_(std::move(context)), mismatches_(mismatches) {}

  void Run(std::int32_t bound) {
    Ui& ui = session_.ui;
    Console& console = ui.console;
    SearchProgressMap map(ui, bound - 2);
    console.GotoXY(2, kWorkRow);
    console.Put("     Work on object: \n\r");
    console.Put(" Selected in buffer: ");
    ScanStopPoll stop(ui);
    bool outcome = false;
    int shown_count = -1;
    for (std::int32_t r = 2; r < bound; ++r) {
      if (r > 2) map.Step(r, outcome);
      outcome = false;
      PutNumberAt(console, kCounterColumn, kWorkRow, r);
      if (session_.buffer.Count() != shown_count) {
        shown_count = session_.buffer.Count();
        PutNumberAt(console, kCounterColumn, kSelectedRow, shown_count);
      }
      if (stop.StopRequested()) break;
      if (ExpandAbstract(session_.bank, r, session_.text_buffer, kAbstracts) == 0) continue;
      if (!Holds(session_.text_buffer, r)) continue;
      outcome = true;
      HighClick(ui);
      if (session_.buffer.Contains(r)) continue;
      const bool appended = session_.buffer.Append(r);
      if (appended) HighClick(ui);
      if (!appended || session_.buffer.Count() > kBufferCapacity) {
        ShowAlert(ui, kOverflowWarning);
        break;
      }
    }
    map.Close();
  }

 private:
  bool Holds(std::string_view abstract, std::int32_t r) {
    if (mismatches_) return HoldsWithMismatches(abstract, r);
    if (WildcardFind(abstract, context_) == std::string_view::npos) return false;
    session_.ui.console.GotoXY(2, kHomologyRow);
    session_.ui.console.Printf(" Homology in Reference N %ld\n\r", static_cast<long>(r));
    return true;
  }

  bool HoldsWithMismatches(std::string_view abstract, std::int32_t r) {
    for (std::size_t from = 0;; ++from) {
      from = abstract.find(context_[0], from);
      if (from == std::string_view::npos) return false;
      if (MatchWithMismatches(session_, abstract.substr(from), context_, marks_, r, 1,
                              static_cast<int>(from + 1)) > 0) {
        return true;
      }
    }
  }

  Session& session_;
  const std::string context_;
  const bool mismatches_;
  std::string marks_;
};

}  // namespace

void AbstractContextSearch(Session& session) {
  Ui& ui = session.ui;
  Bank& bank = session.bank;
  if (!FieldPresent(bank, kAbstracts)) {
    ShowAlert(ui, kUnavailableField);
    return;
  }
  OpenPanel(ui, 2, 78, 6, 22, 4, 11, " Esc - abort search process",
            " Search for abstract context ");
  if (!session.buffer.Empty()) {
    PutTextAt(ui, 1, 2, "Append old buffer?");
    AskAppendOldBuffer(session);
  }
  const std::int32_t bound = SearchBound(bank);
  OpenAbstractFiles(bank);
  PutTextAt(ui, 4, 2, "Enter context: ");
  std::string typed;
  if (InputLine(ui, typed) <= 0) {
    CloseAbstractFiles(bank);
    CloseWindow(ui);
    return;
  }
  std::string context = SearchContext(typed, kLineCapacity);
  for (int row : {4, 5}) {
    ui.console.GotoXY(1, row);
    ui.console.ClearToEndOfLine();
  }
  PutTextAt(ui, 4, 2, "Context: ");
  ui.console.Printf(" %s \n\r", context.c_str());
  PutTextAt(ui, 5, 2, "Allow mismatches?");
  char answer = 0;
  const bool mismatches = AskYesNo(ui, &answer) != -1 && answer == 'Y';
  AbstractSearch(session, std::move(context), mismatches).Run(bound);
  CloseAbstractFiles(bank);
  CloseWindow(ui);
}

int MatchWithMismatches(Session& session, std::string_view text, std::string_view context,
                        std::string& marks, std::int32_t reference, int allowance,
                        int position) {
  const std::size_t length = context.size();
  if (length == 0 || text.empty() || text[0] != context[0]) return 0;
  if (!AlignmentWalkPasses(text, context, allowance)) return 0;
  marks.assign(length, ' ');
  std::size_t equal = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (context[i] == text[i]) {
      marks[i] = '*';
      ++equal;
    }
  }
  if (equal * 10 / length < 7) return 0;
  DrawAlignment(session.ui.console, reference, context, marks, text.substr(0, length), position);
  return static_cast<int>(length);
}

}  // namespace velmorandet
