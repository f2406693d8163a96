#include "select/dictionary_selection.h"

#include <span>
#include <string>

#include "buffer/buffer_operations.h"
#include "select/abstract_selection.h"
#include "select/group_selection.h"
#include "select/object_collection.h"
#include "browse/reference_scan.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr const char* kFieldMenu =
    "  Titles\n\r  Journals\n\r\n\r  Authors\n\r  Keywords\n\r\n\r"
    "  Set of different field contexts\n\r\n\r  Abstract";

// Runs the action of a line of the field menu (rows counted from 1; blank rows do nothing).
void RunFieldMenuLine(Session& session, int row) {
  switch (row) {
    case 1: SelectByDictionaryContext(session, kTitles); break;
    case 2: SelectByDictionaryContext(session, kJournalReferences); break;
    case 4: SelectByDictionaryContext(session, kAuthors); break;
    case 5: SelectByDictionaryContext(session, kKeywords); break;
    case 7: GroupContextSelection(session); break;
    case 9: AbstractContextSearch(session); break;
    default: break;
  }
}

// The references of the found objects, in the IntermediateBuffer.
int ConvertFoundObjects(Session& session, FieldKind kind, int objects) {
  const std::span<const std::int32_t> found(session.object_list.data(), objects);
  return ReferencesOfObjects(session, found, kind, session.intermediate_buffer, kBufferCapacity);
}

}  // namespace

void SelectRef(Session& session) {
  Ui& ui = session.ui;
  WindowScope menu(ui, 15, 65, 6, 16, 0, 2, " Select Reference Field ");
  if (!menu.opened()) return;
  ui.console.Put(kFieldMenu);
  ui.console.GotoXY(1, 1);
  const int row = SelectRowWithEnter(ui);
  menu.Close();
  if (row != 0) RunFieldMenuLine(session, row);
}

void SelectByDictionaryContext(Session& session, FieldKind kind) {
  Ui& ui = session.ui;
  if (!session.bank.bank().FieldPresent(kind)) {
    ShowAlert(ui, kUnavailableField);
    return;
  }
  TakeKey(ui);  // a key typed ahead is dropped
  const WindowScope panel(ui, 2, 78, 7, 20, 4, 11, " Esc - abort select process",
                          " Select reference(s) by dictionary context ");
  if (!panel.opened()) return;
  if (!session.buffer.Empty()) {
    ui.console.Put(" Append old buffer?");
    AskAppendOldBuffer(session);
  }
  PutTextAt(ui, 3, 1, " Enter search context->");
  std::string typed;
  if (InputLine(ui, typed) <= 0) return;
  const std::string context = SearchContext(typed, kLineCapacity);
  ShowSearchStage(ui, context);

  const ObjectSearchStyle style{.rule = ContextRule::kSubstring, .click = LowClick,
                                .hit_format = "\n\r %d %-65s"};
  const int objects = CollectMatchingObjects(session, kind, context, style);
  if (objects == 0) return;
  ShowConvertStage(ui);
  const int references = ConvertFoundObjects(session, kind, objects);
  MergeIntoBuffer(session, std::span<const std::int32_t>(session.intermediate_buffer.data(),
                                                         references));
}

}  // namespace velmorandet
