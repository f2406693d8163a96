#include "browse/reference_scan.h"

#include "bank/conversion.h"
#include "search/object_references.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/scan_screen.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

// The scan on the screen. Each reference's cell of the map is completed when the next reference
// is reached, so the last reference's outcome is never drawn.
class ReferenceScanScreen : public ReferenceScanProgress {
 public:
  explicit ReferenceScanScreen(Ui& ui) : ui_(ui), screen_(ui, ScanStopPoll::Buttons::kRightStops) {}

  void Start(std::int64_t items) override { screen_.Start(items); }
  bool Continue(std::int64_t r) override {
    screen_.Step(r, last_hit_);
    last_hit_ = false;
    return !screen_.StopRequested();
  }
  void Done(std::int64_t /*r*/, bool hit) override { last_hit_ = hit; }
  void Found(ReferenceNumber /*r*/) override { HighClick(ui_); }
  void Overflow() override { ShowAlert(ui_, kOverflowWarning); }

 private:
  Ui& ui_;
  ScanScreen screen_;
  bool last_hit_ = false;
};

}  // namespace

int ScanObjectReferences(Session& session, std::span<ReferenceNumber> dest, int capacity,
                         std::span<const ObjectNumber> objects, FieldKind kind) {
  ReferenceScanScreen screen(session.ui);
  return velmorandet::ScanObjectReferences(session.bank.bank(), objects, kind, dest, capacity, screen);
}

int ReferencesOfObjects(Session& session, std::span<const ObjectNumber> objects, FieldKind kind,
                        std::span<ReferenceNumber> dest, int capacity) {
  ReferenceScanScreen screen(session.ui);
  return velmorandet::ReferencesOfObjects(session.bank.bank(), objects, kind, dest, capacity, screen);
}

int ReferencesOfObject(Session& session, ObjectNumber object, FieldKind kind,
                       std::span<ReferenceNumber> dest, int capacity) {
  if (!session.bank.bank().FieldPresent(kind) || dest.empty()) return 0;
  const std::span<const ObjectNumber> objects(&object, 1);
  if (ConvertsThroughReverseFiles(session.bank.bank(), kind)) {
    return ReferencesOfObjects(session, objects, kind, dest, capacity);
  }
  Ui& ui = session.ui;
  const WindowScope window(ui, 50, 78, 5, 19, 0, 0);
  if (!window.opened()) return 0;
  ui.console.Put(" Select reference numbers\n\r to intermediate buffer\n\r");
  return ScanObjectReferences(session, dest, capacity, objects, kind);
}

}  // namespace velmorandet
