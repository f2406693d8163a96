#include "buffer/buffer_operations.h"

#include <limits>

#include "ui/prompts.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {

int AddToBuffer(Session& session, std::int32_t n) {
  if (!session.ValidReference(n)) {
    ShowAlert(session.ui, "Invalid number!");
    return 0;
  }
  if (session.buffer.Count() >= kBufferCapacity) {
    ShowAlert(session.ui, "Buffer overflow!");
    return -1;
  }
  if (session.buffer.Contains(n)) {
    ShowAlert(session.ui, " Number already exist in buffer!");
    return 0;
  }
  session.buffer.Append(n);
  return 1;
}

void MergeIntoBuffer(Session& session, std::span<const std::int32_t> list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (session.buffer.Count() >= kBufferCapacity) {
      ShowAlert(session.ui, " Internal buffer overflow! Cut some data.. ");
      return;
    }
    if (!session.buffer.Contains(*it)) session.buffer.Append(*it);
  }
}

void AskAppendOldBuffer(Session& session) {
  char answer = 0;
  if (AskYesNo(session.ui, &answer) != -1 && answer == 'N') session.buffer.Clear();
}

void AskAppendOldBufferInWindow(Session& session, int row) {
  if (session.buffer.Empty()) return;
  Ui& ui = session.ui;
  const WindowScope window(ui, 28, 58, row, row, 4, 15);
  if (!window.opened()) return;
  ui.console.Put(" Append old buffer?");
  AskAppendOldBuffer(session);
}

bool ReadTypedNumber(std::string_view line, std::int32_t* n) {
  if (ParseLong(line, n)) return true;
  std::size_t i = line.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) return false;
  const bool negative = line[i] == '-';
  if (line[i] == '+' || line[i] == '-') ++i;
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return false;
  *n = negative ? std::numeric_limits<std::int32_t>::min()
                : std::numeric_limits<std::int32_t>::max();
  return true;
}

}  // namespace velmorandet
