// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/bank.h"
namespace velmorandet {
BankSearch MakeDefaultBankSearch() { return {}; }
int LocateBank(Bank&) { return 0; }
std::string DescribeBankSearch(const Bank&) { return ""; }
const MappedFile* BankFile(Bank&, const std::string&) { return nullptr; }
int FileExists(Bank&, const std::string&) { return 0; }
void OpenIntoSlot(Bank&, BankSlot, const std::string&) {}
void CloseSlot(Bank& bank, BankSlot slot) { bank.slots[static_cast<int>(slot)] = nullptr; }
bool SlotOpen(const Bank& bank, BankSlot slot) { return bank.slots[static_cast<int>(slot)]; }
const MappedFile* SlotFile(const Bank& bank, BankSlot slot) { return bank.slots[static_cast<int>(slot)]; }
void OpenFileSet(Bank&, int, int) {}
void OpenScanFiles(Bank&, int) {}
int ReversePairExists(Bank&, int) { return 0; }
void OpenReversePair(Bank&, int) {}
int OpenReverseIndex(Bank&, int) { return 0; }
std::int32_t OpenReverseList(Bank&, int) { return 0; }
int ProbeBankConfiguration(Bank&) { return 0; }
}  // namespace velmorandet
