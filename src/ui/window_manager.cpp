// Placeholder so that the tree links while this component is being written; replaced whole.
#include "ui/window_manager.h"
namespace velmorandet {
int InitWindows(Ui&) { return 1; }
int OpenWindow(Ui&, int, int, int, int, int, int) { return 0; }
int OpenTitledBox(Ui&, int, int, int, int, int, int, std::string_view) { return 0; }
int OpenPanel(Ui&, int, int, int, int, int, int, std::string_view, std::string_view) { return 0; }
int CloseWindow(Ui&) { return 0; }
int WindowDepth(const Ui& ui) { return ui.windows.depth; }
int SelectWindow(Ui&, int) { return 0; }
int ReturnToTopWindow(Ui&) { return 1; }
void ClearFrom(Ui&, int, int) {}
void PutTextAt(Ui&, int, int, std::string_view) {}
void SetTextMargin(Ui&, int) {}
void ResetTextMargin(Ui&) {}
ScreenRect TopWindowArea(const Ui&) { return {}; }
}  // namespace velmorandet
