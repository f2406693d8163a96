// The window manager: the stack of framed, shadowed windows on the console. Windows open and
// close strictly in stack order; opening saves the cells the window covers (frame and shadow) in
// the 40000-byte save area, closing writes them back and restores the text state that was current
// before. The three openers take the text area as left, right, top, bottom (screen coordinates)
// and colours as colour numbers; they return 1, or 0 (drawing nothing) when 15 windows are open
// or the window's cells would not fit in the save area. The opened window's text area is the
// current text window, cleared, cursor (1,1).
#pragma once

#include <string_view>

#include "ui/ui.h"

namespace velmorandet {

// Obtains the save area, paints the shaded background with the product name at row 25 and
// initialises the pointer. Returns 1; 0 when the save area cannot be obtained.
int InitWindows(Ui& ui);

int OpenWindow(Ui& ui, int left, int right, int top, int bottom, int background, int foreground);
int OpenTitledBox(Ui& ui, int left, int right, int top, int bottom, int background,
                  int foreground, std::string_view title);
int OpenPanel(Ui& ui, int left, int right, int top, int bottom, int background, int foreground,
              std::string_view footer, std::string_view title);
// 1 when a window was closed, 0 when none was open.
int CloseWindow(Ui& ui);
int WindowDepth(const Ui& ui);

// Lets output go into window level n (1-based) under the top window; always paired with
// ReturnToTopWindow, which remembers where window n's output stopped for its next selection.
// SelectWindow returns 0 when n < 1 or n > 15; ReturnToTopWindow without a selection only
// restores the top window.
int SelectWindow(Ui& ui, int level);
int ReturnToTopWindow(Ui& ui);

// Positioned operations on the top window (window-relative rows and columns).
void ClearFrom(Ui& ui, int row, int column);
void PutTextAt(Ui& ui, int row, int column, std::string_view text);
void SetTextMargin(Ui& ui, int indent);
void ResetTextMargin(Ui& ui);

// The text area of the top window (level depth), from its recorded state.
ScreenRect TopWindowArea(const Ui& ui);

// A window open for the life of the scope, opened by the constructor with the arguments of
// OpenWindow, OpenTitledBox or OpenPanel. The scope closes its window at its end (or at Close)
// only while that window is the top window, so that a failed open never closes the caller's
// window. The caller asks opened() and stops, drawing nothing, when the open failed.
//   const WindowScope box(ui, left, right, top, bottom, background, foreground, title);
//   if (!box.opened()) return;
class WindowScope {
 public:
  WindowScope(Ui& ui, int left, int right, int top, int bottom, int background, int foreground);
  WindowScope(Ui& ui, int left, int right, int top, int bottom, int background, int foreground,
              std::string_view title);
  WindowScope(Ui& ui, int left, int right, int top, int bottom, int background, int foreground,
              std::string_view footer, std::string_view title);
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;
  ~WindowScope() { Close(); }

  bool opened() const { return level_ != 0; }
  // Closes the window now; nothing when it was not opened, is closed already or has windows
  // left open above it.
  void Close();
  // Leaves the window open past the scope: a window that stays on the screen to the end.
  void Release() { level_ = 0; }

 private:
  // Takes the window just opened at the top of the stack when opener_result is 1.
  void Adopt(int opener_result);

  Ui& ui_;
  int level_ = 0;  // the window's level in the stack; 0 when there is no window to close
};

}  // namespace velmorandet
