// Placeholder so that the tree links while this component is being written; replaced whole.
#include "ui/prompts.h"
namespace velmorandet {
void ShowAlert(Ui&, std::string_view) {}
void ShowNotice(Ui&, std::string_view) {}
void PageText(Ui&, int, int, std::string_view) {}
int AskYesNo(Ui&, char*) { return -1; }
int EditLine(Ui&, int, std::string&) { return -1; }
int InputLine(Ui&, std::string&) { return -1; }
int InputWithProposal(Ui&, std::string_view, std::string&) { return -1; }
void PickFile(Ui&, std::string_view, std::string_view, std::string& path) { path.clear(); }
}  // namespace velmorandet
