#include "select/abstract_selection.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "bank/conversion.h"
#include "buffer/buffer_operations.h"
#include "search/abstract_scan.h"
#include "select/object_collection.h"
#include "ui/scan_screen.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kCounterColumn = 22;
constexpr int kWorkRow = 8, kSelectedRow = 9, kHomologyRow = 13, kAlignmentRow = 14;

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

// The search on the screen: the counters and the map cell of every reference, the homology line
// or the alignment and the clicks of every hit, the buffer filled as the hits come.
class AbstractSearchScreen : public AbstractSearchProgress {
 public:
  AbstractSearchScreen(Session& session, const AbstractQuery& query)
      : session_(session), query_(query), screen_(session.ui) {}

  void Start(std::int64_t items) override {
    Console& console = session_.ui.console;
    screen_.Start(items);
    console.GotoXY(2, kWorkRow);
    console.Put("     Work on object: \n\r");
    console.Put(" Selected in buffer: ");
  }

  bool Continue(std::int64_t position) override {
    const auto r = static_cast<ReferenceNumber>(position);
    Console& console = session_.ui.console;
    if (r > 2) screen_.Step(r, outcome_);
    outcome_ = false;
    PutNumberAt(console, kCounterColumn, kWorkRow, r);
    if (session_.buffer.Count() != shown_count_) {
      shown_count_ = session_.buffer.Count();
      PutNumberAt(console, kCounterColumn, kSelectedRow, shown_count_);
    }
    return !screen_.StopRequested();
  }

  bool Found(const AbstractHit& hit) override {
    Ui& ui = session_.ui;
    ShowHit(hit);
    outcome_ = true;
    HighClick(ui);
    ReferenceBuffer& buffer = session_.buffer;
    if (buffer.Contains(hit.reference)) return true;
    if (buffer.Count() > kBufferCapacity) {  // already full: nothing more is added
      ShowAlert(ui, kOverflowWarning);
      return false;
    }
    const bool appended = buffer.Append(hit.reference);
    if (appended) HighClick(ui);
    if (!appended || buffer.Count() > kBufferCapacity) {
      ShowAlert(ui, kOverflowWarning);
      return false;
    }
    return true;
  }

 private:
  void ShowHit(const AbstractHit& hit) {
    Console& console = session_.ui.console;
    if (query_.mismatches) {
      DrawAlignment(console, hit.reference, query_.context, hit.marks, hit.text, hit.position);
      return;
    }
    console.GotoXY(2, kHomologyRow);
    console.Printf(" Homology in Reference N %ld\n\r", static_cast<long>(hit.reference));
  }

  Session& session_;
  const AbstractQuery& query_;
  ScanScreen screen_;
  bool outcome_ = false;
  int shown_count_ = -1;
};

}  // namespace

void AbstractContextSearch(Session& session) {
  Ui& ui = session.ui;
  if (!session.bank.bank().FieldPresent(kAbstracts)) {
    ShowAlert(ui, kUnavailableField);
    return;
  }
  const WindowScope panel(ui, 2, 78, 6, 22, 4, 11, " Esc - abort search process",
                          " Search for abstract context ");
  if (!panel.opened()) return;
  if (!session.buffer.Empty()) {
    PutTextAt(ui, 1, 2, "Append old buffer?");
    AskAppendOldBuffer(session);
  }
  PutTextAt(ui, 4, 2, "Enter context: ");
  std::string typed;
  if (InputLine(ui, typed) <= 0) return;
  AbstractQuery query{.context = SearchContext(typed, kLineCapacity)};
  for (int row : {4, 5}) {
    ui.console.GotoXY(1, row);
    ui.console.ClearToEndOfLine();
  }
  PutTextAt(ui, 4, 2, "Context: ");
  ui.console.Printf(" %s \n\r", query.context.c_str());
  PutTextAt(ui, 5, 2, "Allow mismatches?");
  char answer = 0;
  query.mismatches = AskYesNo(ui, &answer) != -1 && answer == 'Y';
  AbstractSearchScreen screen(session, query);
  SearchAbstracts(session.bank.bank(), query, screen);
}

int MatchWithMismatches(Session& session, std::string_view text, std::string_view context,
                        std::string& marks, ReferenceNumber reference, int allowance,
                        int position) {
  const int length = velmorandet::MatchWithMismatches(text, context, allowance, marks);
  if (length == 0) return 0;
  DrawAlignment(session.ui.console, reference, context, marks, text.substr(0, context.size()),
                position);
  return length;
}

}  // namespace velmorandet
