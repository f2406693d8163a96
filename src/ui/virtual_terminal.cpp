#include "ui/virtual_terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/cp437.h"

namespace velmorandet {
namespace {

constexpr int kExhaustedDeliveryLimit = 10000;

}  // namespace

VirtualTerminal::VirtualTerminal(bool has_pointer, FakeClock* clock)
    : has_pointer_(has_pointer), clock_(clock) {}

void VirtualTerminal::AddKey(KeyCode key) {
  Item item;
  item.event.kind = InputEvent::Kind::kKey;
  item.event.key = key;
  script_.push_back(item);
}

void VirtualTerminal::AddKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode key : keys) AddKey(key);
}

void VirtualTerminal::AddText(std::string_view text) {
  for (char c : text) AddKey(KeyForChar(c));
}

void VirtualTerminal::AddPointer(int x, int y, int buttons) {
  Item item;
  item.event.kind = InputEvent::Kind::kPointer;
  item.event.x = x;
  item.event.y = y;
  item.event.buttons = buttons;
  script_.push_back(item);
}

void VirtualTerminal::AddPointerAtCell(int column, int row, int buttons) {
  AddPointer((column - 1) * 8, (row - 1) * 8, buttons);
}

void VirtualTerminal::AddIdle(int ms) {
  Item item;
  item.idle_ms = ms > 0 ? ms : 1;
  script_.push_back(item);
}

void VirtualTerminal::AddResize(int columns, int rows) {
  Item item;
  item.resize_columns = std::max(columns, 1);
  item.resize_rows = std::max(rows, 1);
  script_.push_back(item);
}

void VirtualTerminal::TakeResizes() {
  while (!script_.empty() && script_.front().resize_columns > 0) {
    columns_ = script_.front().resize_columns;
    rows_ = script_.front().resize_rows;
    script_.pop_front();
  }
}

InputEvent VirtualTerminal::PeekInput() {
  TakeResizes();
  if (script_.empty()) {
    if (++exhausted_deliveries_ > kExhaustedDeliveryLimit) {
      std::fprintf(stderr, "VirtualTerminal: script exhausted and Esc ignored %d times; screen:\n",
                   kExhaustedDeliveryLimit);
      if (last_console_ != nullptr) std::fprintf(stderr, "%s\n", ScreenText(*last_console_).c_str());
      std::abort();
    }
    InputEvent esc;
    esc.kind = InputEvent::Kind::kKey;
    esc.key = kKeyEsc;
    return esc;
  }
  const Item& head = script_.front();
  if (head.idle_ms > 0) return InputEvent{};
  return head.event;
}

void VirtualTerminal::PopInput() {
  TakeResizes();
  if (!script_.empty() && script_.front().idle_ms == 0) script_.pop_front();
}

void VirtualTerminal::WaitForInput(int timeout_ms) {
  TakeResizes();
  if (script_.empty() || script_.front().idle_ms == 0) return;
  Item& head = script_.front();
  const int step = timeout_ms < 0 ? head.idle_ms : std::min(head.idle_ms, std::max(timeout_ms, 1));
  if (clock_ != nullptr) clock_->Advance(step);
  head.idle_ms -= step;
  if (head.idle_ms <= 0) script_.pop_front();
}

void VirtualTerminal::ShowPointerAt(int x, int y, bool visible) {
  pointer_x_ = x;
  pointer_y_ = y;
  pointer_visible_ = visible;
}

void VirtualTerminal::Present(const Console& console) {
  ++presents_;
  last_console_ = &console;
  if (on_present) on_present(console);
}

std::string RowText(const Console& console, int row, int from, int to) {
  std::string text;
  for (int x = from; x <= to; ++x) AppendCp437AsUtf8(console.At(x, row).ch, text);
  return text;
}

std::string ScreenText(const Console& console) {
  std::string text;
  for (int y = 1; y <= console.Height(); ++y) {
    if (y > 1) text += '\n';
    text += RowText(console, y);
  }
  return text;
}

}  // namespace velmorandet
