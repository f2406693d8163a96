#include "io/number_file.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "bank/bank_file_names.h"
#include "bank/conversion.h"
#include "base/regular_file.h"
#include "base/replacing_file.h"
#include "base/text_util.h"
#include "io/checked_output.h"
#include "io/print_file.h"
#include "search/number_file_format.h"
#include "ui/colours.h"
#include "ui/prompts.h"
#include "ui/scan_screen.h"
#include "ui/selector.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

// The reading by index names on the screen: without reverse files the one pass over the index
// table shows its progress map and stops on Esc.
class IndexNameScanScreen : public ScanProgress {
 public:
  explicit IndexNameScanScreen(Ui& ui) : screen_(ui) {}
  void Start(std::int64_t items) override { screen_.Start(items); }
  bool Continue(std::int64_t /*r*/) override { return !screen_.StopRequested(); }
  void Done(std::int64_t r, bool hit) override { screen_.Step(r, hit); }

 private:
  ScanScreen screen_;
};

// Writes question into the top window and asks (y/n); true unless the answer is N (Y and Esc
// say yes).
bool AskUnlessNo(Ui& ui, std::string_view question) {
  ui.console.Put(question);
  char answer = 0;
  const int key = AskYesNo(ui, &answer);
  return key == -1 || answer != 'N';
}

// AskUnlessNo in a one-row window of its own at row.
bool AskInRowWindow(Ui& ui, int row, std::string_view question) {
  const WindowScope window(ui, 5, 75, row, row, kBlack, kLightGreen);
  if (!window.opened()) return true;  // as if answered with Esc
  return AskUnlessNo(ui, question);
}

// Appends r when it is a valid reference not yet buffered. False when the buffer overflowed
// (the warning shown): the reading stops.
bool AppendReadReference(Session& session, std::int32_t r) {
  ReferenceBuffer& buffer = session.buffer;
  if (!session.ValidReference(r) || buffer.Contains(r)) return true;
  if (buffer.Count() > kBufferCapacity || !buffer.Append(r) || buffer.Count() > kBufferCapacity) {
    ShowAlert(session.ui, kOverflowWarning);
    return false;
  }
  return true;
}

}  // namespace

void WriteNumberFile(Session& session) {
  Ui& ui = session.ui;
  const WindowScope window(ui, 5, 75, 12, 12, kBlack, kLightGreen);
  if (!window.opened()) return;
  ui.console.Put(" Enter reference numbers filename->");
  std::string name;
  if (InputLine(ui, name) <= 0) return;
  // The name is examined now and the file made only after the question, so that a program
  // ended while it waits leaves nothing behind.
  ReplacingFile file;
  const ReplaceCheck check = file.Prepare(name);
  if (check == ReplaceCheck::kCannotWrite || WritesIntoBank(session.bank.bank().path(), name)) {
    ShowAlert(ui, "Can't open output file!");
    return;
  }
  std::string text = FormatNumberPart(session.buffer.Entries());
  ui.console.ClearWindow();
  if (AskUnlessNo(ui, " Output indexes for bank version independence?")) {
    text += FormatIndexPart(IndexNamesOf(session.bank.bank(), session.buffer.Entries()));
  }
  if (check == ReplaceCheck::kReplaceable && !file.Open()) {
    ShowAlert(ui, "Can't open output file!");
  } else if (check == ReplaceCheck::kReplaceable && file.Write(text) && file.Commit()) {
    ShowNotice(ui, " Output finished! Continue..");
  } else {
    ShowAlert(ui, kOutputErrorMessage);
  }
}

void ReadNumberFile(Session& session) {
  Ui& ui = session.ui;
  if (!session.buffer.Empty() && !AskInRowWindow(ui, 13, " Append old buffer?")) {
    session.buffer.Clear();
  }
  std::string path;
  PickFile(ui, " Enter reference numbers filename ", "*.nom", path);
  if (path.empty()) return;
  std::FILE* file = OpenRegularFileStream(path);
  if (file == nullptr) {
    ShowAlert(ui, "Can't open read file!");
    return;
  }
  const NumberFileContents contents = ReadNumberFileContents(file);
  std::fclose(file);
  if (contents.status == NumberFileStatus::kReadError) {
    ShowAlert(ui, "Can't open read file!");
    return;
  }
  if (contents.status == NumberFileStatus::kStructureError) {
    ShowAlert(ui, " Error in NumberFile structure (numbers part)!");
    return;
  }
  if (contents.index_part &&
      AskInRowWindow(ui, 13, " Indexes found.. Check numbers for correctness?")) {
    std::optional<std::vector<ReferenceNumber>> references;
    {
      IndexNameScanScreen screen(ui);
      references = ReferencesOfIndexNames(session.bank.bank(), contents.names, screen);
    }
    if (!references) return;  // stopped with Esc
    for (const ReferenceNumber r : *references) {
      if (!AppendReadReference(session, r)) return;
    }
    ShowNotice(ui, " OK, continue..");
    return;
  }
  for (std::int32_t number : contents.numbers) {
    if (!AppendReadReference(session, number)) return;
  }
  ShowNotice(ui, " OK! WARNING: You use version-dependent file! Continue..");
}

}  // namespace velmorandet
