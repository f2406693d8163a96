#include "support/test_session.h"

#include "bank/bank_map.h"
#include "bank/record_access.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {

TestSession::TestSession(const std::string& bank_dir, bool has_pointer)
    : screen(has_pointer), bank(bank_dir), session(screen.ui, bank) {
  BankView table(bank);
  OpenFileSet(table, 0, kJournalReferences);
  session.reference_bound = EndRecord(table, BankSlot::kValue);
  session.map.page_count = MapPageCountFor(session.reference_bound);
  const std::string map = bank.bank().PathOf(kBankMapFile);
  if (!map.empty()) session.map.available = session.map.file.Open(map) != 0;
}

TestSession::~TestSession() = default;

void AdoptStartUp(TestSession& prepared, Ui& ui, Session& session) {
  ui.scan_poll_interval_ms = 0;
  session.reference_bound = prepared.session.reference_bound;
  InitWindows(ui);
}

}  // namespace velmorandet::testing
