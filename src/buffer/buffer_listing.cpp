#include "buffer/buffer_listing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "bank/field_tables.h"
#include "ui/key_wait.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kPageRows = 19;
constexpr int kMostValues = 1999;

// The FieldKind of each row of the type menu; kAbstracts (no list) for the blank row 4.
constexpr std::array<FieldKind, 6> kMenuKinds = {kIndexNames, kTitles, kJournalReferences, kAbstracts,
                                           kAuthors,    kKeywords};

// Gathers distinct values in session.object_list, in the order they are offered, up to
// kMostValues.
class ValueCollector {
 public:
  explicit ValueCollector(Session& session) : session_(session) {}

  // false once the list is full: collecting stops.
  bool Take(std::int32_t v) {
    if (count_ >= kMostValues) return false;
    const auto collected = std::span(session_.object_list).first(std::size_t(count_));
    if (std::find(collected.begin(), collected.end(), v) == collected.end()) {
      session_.object_list[std::size_t(count_++)] = v;
    }
    return true;
  }
  int count() const { return count_; }

 private:
  Session& session_;
  int count_ = 0;
};

// The distinct TextPointers of `kind` over the buffered references, in order of first appearance,
// written to session.object_list; returns their count (at most kMostValues).
int CollectValues(Session& session, FieldKind kind) {
  const ReferenceValues references(session.bank.bank(), kind);
  ValueCollector values(session);
  std::vector<TextPointer> values_of_reference;
  for (const ReferenceNumber r : session.buffer.Entries()) {
    if (!session.ValidReference(r)) continue;
    values_of_reference.clear();
    references.AppendValues(r, values_of_reference);
    for (const TextPointer v : values_of_reference) {
      if (!values.Take(v)) return values.count();
    }
  }
  return values.count();
}

// The paged list of `count` collected values of the dictionary's field (list window on top).
class ValuePager {
 public:
  ValuePager(Session& session, const DictionaryObjects& dictionary, int count)
      : session_(session), dictionary_(dictionary), count_(count) {}

  // Fills the page from row rows_ + 1 on, until it is full or the list is exhausted.
  void Fill() {
    for (;;) {
      ++shown_;
      if (shown_ > count_) {
        shown_ = count_ + 1;
        return;
      }
      dictionary_.TextAt(session_.object_list[std::size_t(shown_ - 1)], pending_);
      if (++rows_ > kPageRows) return;
      WritePending();
    }
  }

  // Acts on one key of the key wait; false on Esc.
  bool Handle(KeyCode key) {
    switch (key) {
      case kKeyEsc:
        return false;
      case kKeyPgUp:
        if (shown_ > kPageRows) Restart(std::max(shown_ - 2 * kPageRows, 0));
        break;
      case kKeyHome:
        if (shown_ > kPageRows) Restart(0);
        break;
      case kKeyEnd:
        Restart(std::max(count_ + 1 - kPageRows, 0));
        break;
      case kKeyPgDn:
        if (shown_ != count_ + 1) {
          session_.ui.console.ClearWindow();
          rows_ = 1;
          WritePending();
          Fill();
        }
        break;
      default:
        break;
    }
    return true;
  }

 private:
  void Restart(int shown) {
    shown_ = shown;
    rows_ = 0;
    session_.ui.console.ClearWindow();
    Fill();
  }

  void WritePending() {
    Console& console = session_.ui.console;
    console.GotoXY(1, rows_);
    console.Put(Format(" %-70.70s", pending_.c_str()));
  }

  Session& session_;
  const DictionaryObjects& dictionary_;
  int count_;
  int shown_ = 0;  // values taken for display so far, counting from 1
  int rows_ = 0;   // rows filled on the current page
  std::string pending_;  // the value last expanded
};

bool AnyValueBelow(const Session& session, int count, std::int32_t text_end) {
  const auto values = std::span(session.object_list).first(std::size_t(count));
  return std::any_of(values.begin(), values.end(),
                     [text_end](std::int32_t v) { return v >= 2 && v < text_end; });
}

void ListField(Session& session, FieldKind kind) {
  Ui& ui = session.ui;
  const Bank& bank = session.bank.bank();
  if (!bank.FieldPresent(kind)) {
    ShowAlert(ui, kUnavailableField);
    return;
  }
  const WindowScope panel(ui, 3, 79, 3, 21, 4, 7,
                          " Esc - exit, PgUp/PgDn - pages, Home - top, End - bottom",
                          " List of buffer reference(s) information ");
  if (!panel.opened()) return;
  const int count = CollectValues(session, kind);
  const DictionaryObjects dictionary(bank, kind);  // the texts the pager expands
  if (AnyValueBelow(session, count, dictionary.TextEnd())) {
    ValuePager pager(session, dictionary, count);
    pager.Fill();
    while (pager.Handle(WaitAtCursor(ui))) {
    }
  } else {
    ShowAlert(ui, " This field is empty in buffer SEQ(s)...");
  }
}

}  // namespace

void ListBuffer(Session& session) {
  Ui& ui = session.ui;
  if (session.buffer.Empty()) {
    ShowAlert(ui, " Sorry, buffer is empty...");
    return;
  }
  const WindowScope menu(ui, 12, 68, 6, 19, 0, 2, " BUFFER LISTING: Select Information Type ");
  if (!menu.opened()) return;
  ui.console.Put("  Indexes\n\r  Titles\n\r  Journals\n\r  \n\r  Authors\n\r  Keywords");
  ui.console.GotoXY(1, 1);
  for (int row = SelectRowWithEnter(ui); row != 0; row = SelectRowWithEnter(ui)) {
    if (row > int(kMenuKinds.size())) continue;
    const FieldKind kind = kMenuKinds[std::size_t(row - 1)];
    if (kind != kAbstracts) ListField(session, kind);
  }
}

}  // namespace velmorandet
