// Placeholder so that the tree links while this component is being written; replaced whole.
#include "ui/selector.h"
namespace velmorandet {
KeyCode WaitEvent(Ui&, int, int) { return kKeyEsc; }
KeyCode PollEvent(Ui&, int, int) { return 0; }
KeyCode PeekEvent(Ui&) { return 0; }
bool ScanKeyWaiting(Ui&) { return false; }
KeyCode TakeKey(Ui&) { return 0; }
void FitPointerToWindow(Ui&) {}
std::optional<std::string> SelectLine(Ui&, int*, KeyCode*) { return std::nullopt; }
std::optional<std::string> SelectWord(Ui&, int*, int*, KeyCode*) { return std::nullopt; }
}  // namespace velmorandet
