#include "select/object_collection.h"

#include <algorithm>
#include <string>

#include "bank/conversion.h"
#include "base/ascii_fold.h"
#include "search/dictionary_scan.h"
#include "ui/prompts.h"
#include "ui/scan_screen.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kResultLeft = 2, kResultRight = 78, kResultTop = 20, kResultBottom = 22;
constexpr int kResultBackground = 1, kResultForeground = 9;  // blue, light blue

// The search on the screen: a hit line and the click per matching object, its map cell, Esc.
class ObjectSearchScreen : public ObjectSearchProgress {
 public:
  ObjectSearchScreen(Ui& ui, const ObjectSearchStyle& style)
      : ui_(ui), style_(style), screen_(ui) {}

  void Start(std::int64_t items) override { screen_.Start(items); }
  bool Continue(std::int64_t /*object*/) override { return !screen_.StopRequested(); }
  void Found(int count, ObjectNumber /*object*/, std::string_view text) override {
    if (style_.click != nullptr) style_.click(ui_);
    ui_.console.Printf(style_.hit_format, count, std::string(text).c_str());
  }
  void Done(std::int64_t object, bool hit) override { screen_.Step(object, hit); }
  void Overflow() override { ShowAlert(ui_, kOverflowWarning); }

 private:
  Ui& ui_;
  const ObjectSearchStyle& style_;
  ScanScreen screen_;
};

}  // namespace

int CollectMatchingObjects(Session& session, FieldKind kind, std::string_view context,
                           const ObjectSearchStyle& style) {
  Ui& ui = session.ui;
  const WindowScope results(ui, kResultLeft, kResultRight, kResultTop, kResultBottom,
                            kResultBackground, kResultForeground);
  ObjectSearchScreen screen(ui, style);
  const ObjectSearchResult found = SearchDictionaryObjects(
      session.bank.bank(), kind, ContextMatcher(context, style.rule), kBufferCapacity, screen);
  const std::size_t kept = std::min(found.objects.size(), session.object_list.size());
  std::copy_n(found.objects.begin(), kept, session.object_list.begin());
  return static_cast<int>(kept);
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
  return UpperAscii(typed.substr(0, capacity));
}

}  // namespace velmorandet
