#include "select/group_selection.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/conversion.h"
#include "bank/text_expansion.h"
#include "browse/dictionary_browser.h"
#include "buffer/buffer_commands.h"
#include "buffer/buffer_operations.h"
#include "select/object_search.h"
#include "select/progress_map.h"
#include "select/scan.h"
#include "select/scan_poll.h"
#include "search/wildcard.h"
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
  OpenWindow(ui, 15, 65, 19, 19, 1, 15);
  ui.console.Put(" Input reference TITLE context->");
  std::string typed;
  const int length = InputLine(ui, typed);
  CloseWindow(ui);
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
  if (!FieldPresent(session.bank, context.kind)) {
    ShowAlert(session.ui, kUnavailableField);
    return;
  }
  if (row == kTitleLine) {
    InputTitleContext(session.ui, context);
  } else {
    PickDictionaryContext(session, context, row);
  }
}

// Keeps the marked (negative) entries in order with their sign restored; returns their count.
int CompactMarked(std::span<std::int32_t> list, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (list[i] < 0) list[kept++] = -list[i];
  }
  return kept;
}

// Marks, for each listed reference, the first unmarked candidate equal to it.
void MarkListed(std::span<std::int32_t> candidates, int count,
                std::span<const std::int32_t> listed) {
  std::vector<std::pair<std::int32_t, int>> by_value;
  by_value.reserve(count);
  for (int i = 0; i < count; ++i) by_value.emplace_back(candidates[i], i);
  std::sort(by_value.begin(), by_value.end());
  for (std::int32_t reference : listed) {
    auto it = std::lower_bound(by_value.begin(), by_value.end(), std::make_pair(reference, -1));
    for (; it != by_value.end() && it->first == reference; ++it) {
      if (candidates[it->second] > 0) {
        candidates[it->second] = -candidates[it->second];
        break;
      }
    }
  }
}

class GroupSelection {
 public:
  GroupSelection(Session& session, ContextTable& table)
      : session_(session), table_(table), list_(kGroupListSlots) {}

  void Run() {
    int count = FirstList();
    if (count > 0) count = Narrow(count);
    if (count == 0) {
      ShowAlert(session_.ui, kNoSuchObjects);
      return;
    }
    if (count > kBufferCapacity) {
      ShowAlert(session_.ui, kOverflowWarning);
      count = kBufferCapacity;
    }
    std::copy_n(list_.begin(), count, session_.intermediate_buffer.begin());
    MergeIntoBuffer(session_, std::span<const std::int32_t>(session_.intermediate_buffer.data(),
                                                            count));
  }

 private:
  int FirstList() {
    for (int row : {kAuthorLine, kKeywordLine}) {
      GroupContext& context = table_.Line(row);
      if (!context.set) continue;
      first_ = row;
      return ReferencesOfObject(session_, context.object, context.kind, list_,
                                kGroupListCapacity);
    }
    first_ = kTitleLine;
    return TitleContextSelection(session_, table_.Line(kTitleLine).text, kTitles, list_,
                                 kGroupListCapacity);
  }

  int Narrow(int count) {
    for (int row : {kAuthorLine, kKeywordLine, kTitleLine}) {
      GroupContext& context = table_.Line(row);
      if (count == 0) break;
      if (!context.set || row == first_) continue;
      if (row == kTitleLine) {
        TitleContextCheck(session_, context.text, kTitles, list_, count);
      } else {
        NarrowByObject(context, count);
      }
      count = CompactMarked(list_, count);
    }
    return count;
  }

  // Marks the candidates that hold the picked object, read from the reverse files or, in a
  // bank without them, found by a scan of the reference tables.
  void NarrowByObject(const GroupContext& context, int count) {
    std::vector<std::int32_t> holders(kGroupListSlots);
    const int found =
        ReferencesOfObject(session_, context.object, context.kind, holders, kGroupListCapacity);
    MarkListed(list_, count, std::span<const std::int32_t>(holders.data(), found));
  }

  Session& session_;
  ContextTable& table_;
  std::vector<std::int32_t> list_;  // the GroupWorkingList
  int first_ = kTitleLine;
};

void StartSelection(Session& session, ContextTable& table) {
  Ui& ui = session.ui;
  if (!table.AnySet()) {
    ShowAlert(ui, "Empty contexts, nothing to do..");
    return;
  }
  AskAppendOldBufferInWindow(session, 21);
  GroupSelection(session, table).Run();
  if (!session.buffer.Empty()) ShowBufferWindow(session);
}

}  // namespace

void GroupContextSelection(Session& session) {
  Ui& ui = session.ui;
  OpenPanel(ui, 10, 70, 15, 18, 4, kPanelForeground,
            " Esc - exit, Enter - input/delete context, F1 - selection",
            " Select reference(s) in buffer by group of contexts");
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
  CloseWindow(ui);
}

int TitleContextSelection(Session& session, std::string_view context, FieldKind kind,
                          std::span<std::int32_t> dest, int capacity) {
  Ui& ui = session.ui;
  OpenPanel(ui, 2, 78, 7, 20, 6, 12, " Esc - abort",
            " Intermediate selection by dictionary context ");
  ShowSearchStage(ui, context);
  const ObjectSearchStyle style{.wildcard = true, .click = MiddleClick,
                                .hit_format = "\n\r %d %-70s"};
  const int objects = SearchDictionaryObjects(session, kind, context, style);
  if (objects == 0) {
    CloseWindow(ui);
    return 0;
  }
  ShowConvertStage(ui);
  const std::span<const std::int32_t> found(session.object_list.data(), objects);
  const int count = ReferencesOfObjects(session, found, kind, dest, capacity);
  CloseWindow(ui);
  return count;
}

int TitleContextCheck(Session& session, std::string_view context, FieldKind kind,
                      std::span<std::int32_t> candidates, int count) {
  Ui& ui = session.ui;
  Bank& bank = session.bank;
  const int checked = std::min(count, static_cast<int>(candidates.size()));
  OpenPanel(ui, 2, 78, 7, 20, 6, 12, " Esc - abort",
            " Check selected reference(s) on the context presence ");
  ShowSearchStage(ui, context);
  OpenFileSet(bank, 2, kind);
  OpenWindow(ui, 2, 78, 20, 22, 1, 9);
  SearchProgressMap map(ui, checked);
  ScanStopPoll stop(ui, ScanStopPoll::Buttons::kRightStops);
  std::string& title = session.text_buffer;
  for (int k = 1; k <= checked; ++k) {
    if (stop.StopRequested()) break;
    std::int32_t& candidate = candidates[k - 1];
    bool hit = false;
    if (FieldValuesOfReference(bank, candidate, session.intermediate_buffer, kind) > 0) {
      ExpandText(bank, kind, title, session.intermediate_buffer[0]);
      hit = WildcardFind(title, context) != std::string_view::npos;
    }
    if (hit) {
      MiddleClick(ui);
      ui.console.Printf("\n\r %-70s", title.c_str());
      candidate = -candidate;
    }
    map.Step(k, hit);
  }
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);
  map.Close();
  CloseWindow(ui);
  CloseWindow(ui);
  return count;
}

}  // namespace velmorandet
