// Placeholder so that the tree links while this component is being written; replaced whole.
#include "ui/pointer.h"
namespace velmorandet {
bool InitPointer(Ui&) { return false; }
bool ResetPointer(Ui&) { return false; }
void ShowPointer(Ui&) {}
void HidePointer(Ui&) {}
int ReadPointer(Ui&) { return 0; }
void MovePointer(Ui&, int, int) {}
void LimitPointer(Ui&, int, int, int, int) {}
void PlayTone(Ui&, int, int, int) {}
void LowClick(Ui&) {}
void MiddleClick(Ui&) {}
void HighClick(Ui&) {}
}  // namespace velmorandet
