#include "select/group_selection.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/conversion.h"
#include "browse/dictionary_browser.h"
#include "browse/reference_scan.h"
#include "buffer/buffer_commands.h"
#include "buffer/buffer_operations.h"
#include "search/title_check.h"
#include "select/object_collection.h"
#include "ui/scan_screen.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kPanelForeground = 10;  // light green
constexpr int kContextForeground = 14;  // yellow
constexpr int kContextColumn = 15;
constexpr const char* kNoSuchObjects = "No such objects in bank!";

enum ContextLine { kTitleLine = 1, kAuthorLine = 2, kKeywordLine = 3 };

struct GroupContext {
  FieldKind kind;
  bool set = false;
  std::string text;           // the title context, or the picked dictionary line
  std::int32_t object = 0;    // the picked ObjectNumber (author, keyword)
};

struct ContextTable {
  std::array<GroupContext, 3> lines{GroupContext{kTitles}, GroupContext{kAuthors},
                                    GroupContext{kKeywords}};
  GroupContext& Line(int row) { return lines[row - 1]; }
  bool AnySet() const {
    return std::any_of(lines.begin(), lines.end(), [](const GroupContext& c) { return c.set; });
  }
};

void ShowContextText(Ui& ui, int row, const std::string& text) {
  ui.console.GotoXY(kContextColumn, row);
  ui.console.SetForeground(kContextForeground);
  ui.console.Printf("%-30.30s", text.c_str());
  ui.console.SetForeground(kPanelForeground);
}

void ClearContext(Ui& ui, GroupContext& context, int row) {
  context.set = false;
  ui.console.GotoXY(kContextColumn, row);
  ui.console.ClearToEndOfLine();
}

void InputTitleContext(Ui& ui, GroupContext& context) {
  WindowScope window(ui, 15, 65, 19, 19, 1, 15);
  if (!window.opened()) return;
  ui.console.Put(" Input reference TITLE context->");
  std::string typed;
  const int length = InputLine(ui, typed);
  window.Close();
  if (length < 0) return;
  context.text = SearchContext(typed, kTitleContextCapacity);
  context.set = true;
  ShowContextText(ui, kTitleLine, context.text);
}

void PickDictionaryContext(Session& session, GroupContext& context, int row) {
  std::int32_t object = -1;
  const std::optional<std::string> line =
      BrowseDictionary(session, context.kind, DictionaryMode::kPick, &object);
  if (!line) return;
  context.set = true;
  context.object = object;
  context.text = line->size() > 1 ? line->substr(1) : std::string();
  ShowContextText(session.ui, row, context.text);
}

void SetContext(Session& session, GroupContext& context, int row) {
  if (!session.bank.bank().FieldPresent(context.kind)) {
    ShowAlert(session.ui, kUnavailableField);
    return;
  }
  if (row == kTitleLine) {
    InputTitleContext(session.ui, context);
  } else {
    PickDictionaryContext(session, context, row);
  }
}

// The engine's steps, each shown in its panels and windows.
class GroupStepsOnScreen : public GroupSteps {
 public:
  explicit GroupStepsOnScreen(Session& session) : GroupSteps(session.bank.bank()), session_(session) {}

  int ReferencesOfObject(ObjectNumber object, FieldKind kind, std::span<ReferenceNumber> dest,
                         int capacity) override {
    return velmorandet::ReferencesOfObject(session_, object, kind, dest, capacity);
  }
  int TitleContextSelection(std::string_view context, std::span<ReferenceNumber> dest,
                            int capacity) override {
    return velmorandet::TitleContextSelection(session_, context, kTitles, dest, capacity);
  }
  void TitleContextCheck(std::string_view context,
                         std::span<ReferenceNumber> candidates) override {
    velmorandet::TitleContextCheck(session_, context, kTitles, candidates,
                                   static_cast<int>(candidates.size()));
  }

 private:
  Session& session_;
};

GroupQuery QueryOf(const ContextTable& table) {
  GroupQuery query;
  const GroupContext& title = table.lines[kTitleLine - 1];
  const GroupContext& author = table.lines[kAuthorLine - 1];
  const GroupContext& keyword = table.lines[kKeywordLine - 1];
  if (title.set) query.title = title.text;
  if (author.set) query.author = author.object;
  if (keyword.set) query.keyword = keyword.object;
  return query;
}

void RunGroupSelection(Session& session, const ContextTable& table) {
  GroupStepsOnScreen steps(session);
  std::vector<ReferenceNumber> found = SelectByGroup(QueryOf(table), steps);
  if (found.empty()) {
    ShowAlert(session.ui, kNoSuchObjects);
    return;
  }
  if (static_cast<int>(found.size()) > kBufferCapacity) {
    ShowAlert(session.ui, kOverflowWarning);
    found.resize(kBufferCapacity);
  }
  std::copy(found.begin(), found.end(), session.intermediate_buffer.begin());
  MergeIntoBuffer(session, std::span<const std::int32_t>(session.intermediate_buffer.data(),
                                                          found.size()));
}

void StartSelection(Session& session, ContextTable& table) {
  Ui& ui = session.ui;
  if (!table.AnySet()) {
    ShowAlert(ui, "Empty contexts, nothing to do..");
    return;
  }
  AskAppendOldBufferInWindow(session, 21);
  RunGroupSelection(session, table);
  if (!session.buffer.Empty()) ShowBufferWindow(session);
}

}  // namespace

void GroupContextSelection(Session& session) {
  Ui& ui = session.ui;
  const WindowScope panel(ui, 10, 70, 15, 18, 4, kPanelForeground,
                          " Esc - exit, Enter - input/delete context, F1 - selection",
                          " Select reference(s) in buffer by group of contexts");
  if (!panel.opened()) return;
  ui.console.Put(" Title context\n\r Author\n\r Keyword");
  ContextTable table;
  int row = kTitleLine;
  for (;;) {
    ui.console.GotoXY(1, row);
    KeyCode key = 0;
    if (!SelectLine(ui, &row, &key)) break;
    if (key == kKeyF1) {
      StartSelection(session, table);
    } else if (key == kKeyEnter && row >= kTitleLine && row <= kKeywordLine) {
      GroupContext& context = table.Line(row);
      if (context.set) {
        ClearContext(ui, context, row);
      } else {
        SetContext(session, context, row);
      }
    }
  }
}

int TitleContextSelection(Session& session, std::string_view context, FieldKind kind,
                          std::span<ReferenceNumber> dest, int capacity) {
  Ui& ui = session.ui;
  const WindowScope panel(ui, 2, 78, 7, 20, 6, 12, " Esc - abort",
                          " Intermediate selection by dictionary context ");
  if (!panel.opened()) return 0;
  ShowSearchStage(ui, context);
  const ObjectSearchStyle style{.rule = ContextRule::kWildcard, .click = MiddleClick,
                                .hit_format = "\n\r %d %-70s"};
  const int objects = CollectMatchingObjects(session, kind, context, style);
  if (objects == 0) return 0;
  ShowConvertStage(ui);
  const std::span<const ObjectNumber> found(session.object_list.data(), objects);
  return ReferencesOfObjects(session, found, kind, dest, capacity);
}

namespace {

// The title check on the screen: a line and the middle click per candidate that holds the
// context, its map cell, Esc or the right button to stop.
class TitleCheckScreen : public TitleCheckProgress {
 public:
  explicit TitleCheckScreen(Ui& ui) : ui_(ui), screen_(ui, ScanStopPoll::Buttons::kRightStops) {}

  void Start(std::int64_t items) override { screen_.Start(items); }
  bool Continue(std::int64_t /*k*/) override { return !screen_.StopRequested(); }
  void Found(int /*k*/, std::string_view text) override {
    MiddleClick(ui_);
    ui_.console.Printf("\n\r %-70s", std::string(text).c_str());
  }
  void Done(std::int64_t k, bool hit) override { screen_.Step(k, hit); }

 private:
  Ui& ui_;
  ScanScreen screen_;
};

}  // namespace

int TitleContextCheck(Session& session, std::string_view context, FieldKind kind,
                      std::span<ReferenceNumber> candidates, int count) {
  Ui& ui = session.ui;
  const std::size_t checked =
      static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(candidates.size())));
  const WindowScope panel(ui, 2, 78, 7, 20, 6, 12, " Esc - abort",
                          " Check selected reference(s) on the context presence ");
  if (!panel.opened()) return count;
  ShowSearchStage(ui, context);
  const WindowScope results(ui, 2, 78, 20, 22, 1, 9);
  if (!results.opened()) return count;
  TitleCheckScreen screen(ui);
  MarkCandidatesHolding(session.bank.bank(), kind, ContextMatcher(context, ContextRule::kWildcard),
                        candidates.first(checked), screen);
  return count;
}

}  // namespace velmorandet
