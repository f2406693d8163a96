#include "select/object_search.h"

#include <string>

#include "bank/record_access.h"
#include "bank/text_expansion.h"
#include "select/int32_records.h"
#include "select/progress_map.h"
#include "select/scan.h"
#include "select/scan_poll.h"
#include "search/wildcard.h"
#include "ui/prompts.h"
#include "ui/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kResultLeft = 2, kResultRight = 78, kResultTop = 20, kResultBottom = 22;
constexpr int kResultBackground = 1, kResultForeground = 9;  // blue, light blue

bool Matches(std::string_view text, std::string_view context, bool wildcard) {
  return (wildcard ? WildcardFind(text, context) : text.find(context)) != std::string_view::npos;
}

}  // namespace

int SearchDictionaryObjects(Session& session, FieldKind kind, std::string_view context,
                            const ObjectSearchStyle& style) {
  Bank& bank = session.bank;
  Ui& ui = session.ui;
  OpenFileSet(bank, 2, kind);
  const std::int32_t end = ReadableEndRecord(bank, BankSlot::kDictionary, 4);
  OpenWindow(ui, kResultLeft, kResultRight, kResultTop, kResultBottom, kResultBackground,
             kResultForeground);
  SearchProgressMap map(ui, end - 2);
  ScanStopPoll stop(ui);
  // Each object's text as ReadObjectText gives it: the TextPointer in its index record, expanded.
  const Int32Records index(bank, BankSlot::kDictionary);
  std::string& text = session.text_buffer;
  int found = 0;
  for (std::int32_t object = 2; object < end; ++object) {
    if (stop.StopRequested()) break;
    ExpandText(bank, kind, text, index.At(object));
    if (!Matches(text, context, style.wildcard)) {
      map.Step(object, false);
      continue;
    }
    session.object_list[found++] = object;
    if (style.click != nullptr) style.click(ui);
    ui.console.Printf(style.hit_format, found, text.c_str());
    map.Step(object, true);
    if (found > kBufferCapacity) {
      ShowAlert(ui, kOverflowWarning);
      break;
    }
  }
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);
  map.Close();
  CloseWindow(ui);
  return found;
}

void ShowSearchStage(Ui& ui, std::string_view context) {
  ui.console.GotoXY(1, 3);
  ui.console.ClearToEndOfLine();
  PutTextAt(ui, 3, 1, " Context: ");
  ui.console.Put(" ");
  ui.console.Put(context);
  ui.console.Put(" \n\r");
  PutTextAt(ui, 5, 1, " Search:\n\r Dictionary OBJECTS");
}

void ShowConvertStage(Ui& ui) {
  PutTextAt(ui, 5, 1, " Convert:\n\r Dictionary OBJECTS -> Reference NUMBERS");
}

std::string SearchContext(std::string_view typed, std::size_t capacity) {
  std::string context = UpperAscii(typed.substr(0, capacity));
  return context;
}

}  // namespace velmorandet
