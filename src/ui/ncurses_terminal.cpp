// Placeholder so that the tree links while this component is being written; replaced whole.
#include "ui/ncurses_terminal.h"
namespace velmorandet {
struct NcursesTerminal::Impl {};
NcursesTerminal::NcursesTerminal() = default;
NcursesTerminal::~NcursesTerminal() = default;
std::unique_ptr<NcursesTerminal> NcursesTerminal::Start() { return nullptr; }
InputEvent NcursesTerminal::PeekInput() { return {}; }
void NcursesTerminal::PopInput() {}
void NcursesTerminal::WaitForInput(int) {}
bool NcursesTerminal::HasPointer() const { return false; }
void NcursesTerminal::ShowPointerAt(int, int, bool) {}
void NcursesTerminal::Present(const Console&) {}
void NcursesTerminal::Bell() {}
void NcursesTerminal::Suspend() {}
void NcursesTerminal::Resume() {}
int NcursesTerminal::Columns() const { return 80; }
int NcursesTerminal::Rows() const { return 25; }
void NcursesTerminal::Stop() {}
}  // namespace velmorandet
