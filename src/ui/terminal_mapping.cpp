#include "ui/terminal_mapping.h"

#include "base/cp437.h"

// Only the library's constants are used here (key values, report masks, colour numbers), so its
// function-like macros stay out.
#define NCURSES_NOMACROS
#include <curses.h>

namespace velmorandet {
namespace {

constexpr KeyCode kKeyTab = 0x0F09;
constexpr KeyCode kKeyShiftTab = 0x0F00;
constexpr KeyCode kKeyPadCentre = 0x4C00;
constexpr KeyCode kKeyCtrlAt = 0x0300;
constexpr KeyCode kKeyF11 = 0x8500;
constexpr KeyCode kKeyF12 = 0x8600;
constexpr std::uint32_t kEscape = 27;
constexpr std::uint32_t kDelete = 127;

struct FunctionKey {
  int curses_key;
  KeyCode key;
};

constexpr FunctionKey kFunctionKeys[] = {
    {KEY_UP, kKeyUp},
    {KEY_DOWN, kKeyDown},
    {KEY_LEFT, kKeyLeft},
    {KEY_RIGHT, kKeyRight},
    {KEY_HOME, kKeyHome},
    {KEY_END, kKeyEnd},
    {KEY_PPAGE, kKeyPgUp},
    {KEY_NPAGE, kKeyPgDn},
    {KEY_IC, kKeyIns},
    {KEY_DC, kKeyDel},
    {KEY_BACKSPACE, kKeyBackspace},
    {KEY_ENTER, kKeyEnter},
    {KEY_BTAB, kKeyShiftTab},
    // The keypad, where the terminal tells its keys apart, and the names some terminals give to
    // Home and End.
    {KEY_A1, kKeyHome},
    {KEY_A3, kKeyPgUp},
    {KEY_B2, kKeyPadCentre},
    {KEY_C1, kKeyEnd},
    {KEY_C3, kKeyPgDn},
    {KEY_FIND, kKeyHome},
    {KEY_SELECT, kKeyEnd},
};

// Scan code of the key that carries a printable character, 0 when none does.
std::uint8_t ScanCodeOf(char c) { return static_cast<std::uint8_t>(KeyForChar(c) >> 8); }

KeyCode WithScanCode(std::uint8_t scan_code, std::uint8_t character) {
  return static_cast<KeyCode>((scan_code << 8) | character);
}

KeyCode FunctionKeyCode(int curses_key) {
  if (curses_key >= KEY_F(1) && curses_key <= KEY_F(10)) {
    return static_cast<KeyCode>(kKeyF1 + ((curses_key - KEY_F(1)) << 8));
  }
  if (curses_key == KEY_F(11)) return kKeyF11;
  if (curses_key == KEY_F(12)) return kKeyF12;
  for (const FunctionKey& entry : kFunctionKeys) {
    if (entry.curses_key == curses_key) return entry.key;
  }
  return 0;
}

// Control characters as the PC keyboard gives them with Ctrl held: the letter's scan code.
KeyCode ControlKeyCode(std::uint32_t ch) {
  switch (ch) {
    case 0:
      return kKeyCtrlAt;
    case '\b':
      return kKeyBackspace;
    case '\t':
      return kKeyTab;
    case '\n':
    case '\r':
      return kKeyEnter;
    case kEscape:
      return kKeyEsc;
    case 28:
      return WithScanCode(ScanCodeOf('\\'), 28);
    case 29:
      return WithScanCode(ScanCodeOf(']'), 29);
    case 30:
      return WithScanCode(ScanCodeOf('6'), 30);
    case 31:
      return WithScanCode(ScanCodeOf('-'), 31);
    default:
      return WithScanCode(ScanCodeOf(static_cast<char>('a' + ch - 1)),
                          static_cast<std::uint8_t>(ch));
  }
}

// A character beyond ASCII: the code page 437 byte with its glyph, without a scan code as for keys
// typed with Alt and the keypad on a PC; 0 when code page 437 has no such glyph.
KeyCode ForeignCharacterKeyCode(std::uint32_t ch) {
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == ch) return static_cast<KeyCode>(byte);
  }
  return 0;
}

struct KeySequence {
  std::string_view after_escape;
  KeyCode key;
};

constexpr KeySequence kKeySequences[] = {
    {"[A", kKeyUp},
    {"[B", kKeyDown},
    {"[C", kKeyRight},
    {"[D", kKeyLeft},
    {"OA", kKeyUp},
    {"OB", kKeyDown},
    {"OC", kKeyRight},
    {"OD", kKeyLeft},
    {"[H", kKeyHome},
    {"[F", kKeyEnd},
    {"OH", kKeyHome},
    {"OF", kKeyEnd},
    {"[1~", kKeyHome},
    {"[7~", kKeyHome},
    {"[4~", kKeyEnd},
    {"[8~", kKeyEnd},
    {"[2~", kKeyIns},
    {"[3~", kKeyDel},
    {"[5~", kKeyPgUp},
    {"[6~", kKeyPgDn},
    {"[E", kKeyPadCentre},
    {"[G", kKeyPadCentre},
    {"OM", kKeyEnter},
    {"[Z", kKeyShiftTab},
    {"OP", 0x3B00},
    {"OQ", 0x3C00},
    {"OR", 0x3D00},
    {"OS", 0x3E00},
    {"[11~", 0x3B00},
    {"[12~", 0x3C00},
    {"[13~", 0x3D00},
    {"[14~", 0x3E00},
    {"[15~", 0x3F00},
    {"[17~", 0x4000},
    {"[18~", 0x4100},
    {"[19~", 0x4200},
    {"[20~", 0x4300},
    {"[21~", 0x4400},
    {"[23~", kKeyF11},
    {"[24~", kKeyF12},
    // The Linux console's F1 to F5.
    {"[[A", 0x3B00},
    {"[[B", 0x3C00},
    {"[[C", 0x3D00},
    {"[[D", 0x3E00},
    {"[[E", 0x3F00},
};

struct MouseButton {
  std::uint32_t pressed, released, clicked;
  int bit;
};

constexpr MouseButton kMouseButtons[] = {
    {BUTTON1_PRESSED, BUTTON1_RELEASED,
     BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED, 1},
    {BUTTON3_PRESSED, BUTTON3_RELEASED,
     BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED, 2},
};

constexpr short kCursesColourOfConsole[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kBright = 8;

char AsciiLookAlike(std::uint8_t ch) {
  const char32_t glyph = Cp437ToUnicode(ch);
  if (glyph < 128) return static_cast<char>(glyph);
  switch (ch) {
    case 0x10:
    case 0x1A:
      return '>';
    case 0x11:
    case 0x1B:
      return '<';
    case 0x18:
    case 0x1E:
      return '^';
    case 0x19:
    case 0x1F:
      return 'v';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xF9:
    case 0xFA:
      return '.';
    case 0xFF:
      return ' ';
    default:
      break;
  }
  if (ch > 0xB3 && ch < 0xDB) return '+';  // corners, tees and crosses of the frames
  if ((ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF) || ch == 0xFE) return '#';
  return '?';
}

int ColoursPerPairRow(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen:
      return 16;
    case ColourDepth::kEight:
      return 8;
    case ColourDepth::kNone:
      break;
  }
  return 0;
}

}  // namespace

KeyCode KeyCodeFor(CursesKey key) {
  if (key.function_key) return FunctionKeyCode(static_cast<int>(key.value));
  if (key.value < 32 || key.value == kEscape) return ControlKeyCode(key.value);
  if (key.value == kDelete) return kKeyBackspace;
  if (key.value < 127) return KeyForChar(static_cast<char>(key.value));
  return ForeignCharacterKeyCode(key.value);
}

KeyCode AltKeyCodeFor(char32_t ch) {
  if (ch >= '1' && ch <= '9') return WithScanCode(static_cast<std::uint8_t>(0x78 + (ch - '1')), 0);
  switch (ch) {
    case '0':
      return 0x8100;
    case '-':
      return 0x8200;
    case '=':
      return 0x8300;
    default:
      break;
  }
  if (ch <= ' ' || ch >= 127) return 0;
  return WithScanCode(ScanCodeOf(static_cast<char>(ch)), 0);
}

SequenceProgress EscapeSequenceProgress(std::string_view after_escape) {
  if (after_escape.empty()) return SequenceProgress::kNone;
  const std::string_view rest = after_escape.substr(1);
  if (after_escape[0] == 'O') {
    if (rest.empty()) return SequenceProgress::kIncomplete;
    return rest.size() == 1 && rest[0] >= 0x40 && rest[0] <= 0x7E ? SequenceProgress::kComplete
                                                                  : SequenceProgress::kNone;
  }
  if (after_escape[0] != '[') return SequenceProgress::kNone;
  // The Linux console's "[[" and one letter.
  if (!rest.empty() && rest[0] == '[') {
    if (rest.size() == 1) return SequenceProgress::kIncomplete;
    return rest.size() == 2 && rest[1] >= 0x40 && rest[1] <= 0x7E ? SequenceProgress::kComplete
                                                                  : SequenceProgress::kNone;
  }
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= 0x40 && c <= 0x7E) {
      return i + 1 == rest.size() ? SequenceProgress::kComplete : SequenceProgress::kNone;
    }
    if (c < 0x20 || c > 0x3F) return SequenceProgress::kNone;
  }
  return SequenceProgress::kIncomplete;
}

KeyCode KeyCodeForEscapeSequence(std::string_view after_escape) {
  for (const KeySequence& entry : kKeySequences) {
    if (entry.after_escape == after_escape) return entry.key;
  }
  return 0;
}

std::vector<int> ButtonStatesAfter(int buttons, std::uint32_t report) {
  int state = buttons & 3;
  int clicked = 0;
  bool of_interest = (report & REPORT_MOUSE_POSITION) != 0;
  for (const MouseButton& button : kMouseButtons) {
    if (report & button.pressed) state |= button.bit;
    if (report & button.released) state &= ~button.bit;
    if (report & button.clicked) clicked |= button.bit;
    if (report & (button.pressed | button.released | button.clicked)) of_interest = true;
  }
  if (!of_interest) return {};
  if (clicked == 0) return {state};
  return {state | clicked, state & ~clicked};
}

int CursesColour(int console_colour) {
  const int colour = console_colour & 15;
  return kCursesColourOfConsole[colour & 7] + ((colour & kBright) ? kBright : 0);
}

ColourDepth DepthFor(bool has_colours, int colours, int colour_pairs) {
  if (!has_colours) return ColourDepth::kNone;
  if (colours >= 16 && colour_pairs >= ColourPairCount(ColourDepth::kSixteen)) {
    return ColourDepth::kSixteen;
  }
  if (colours >= 8 && colour_pairs >= ColourPairCount(ColourDepth::kEight))
    return ColourDepth::kEight;
  return ColourDepth::kNone;
}

CellStyle StyleFor(std::uint8_t attr, ColourDepth depth, bool terminal_blinks) {
  const int foreground = attr & 15;
  const int background = (attr >> 4) & 7;
  const bool blinking = (attr & 0x80) != 0;
  CellStyle style;
  style.blink = blinking && terminal_blinks;
  switch (depth) {
    case ColourDepth::kSixteen:
      style.foreground = CursesColour(foreground);
      style.background = CursesColour(background + (blinking && !terminal_blinks ? kBright : 0));
      break;
    case ColourDepth::kEight:
      style.foreground = CursesColour(foreground & 7);
      style.background = CursesColour(background);
      style.bold = (foreground & kBright) != 0;
      break;
    case ColourDepth::kNone:
      style.foreground = COLOR_WHITE;
      style.background = COLOR_BLACK;
      style.bold = (foreground & kBright) != 0;
      style.reverse = background != 0;
      break;
  }
  return style;
}

int ColourPairFor(const CellStyle& style, ColourDepth depth) {
  const int per_row = ColoursPerPairRow(depth);
  return style.background * per_row + style.foreground;
}

int ColourPairCount(ColourDepth depth) {
  return ColoursPerPairRow(depth) * ColoursPerPairRow(depth);
}

PairColours ColoursOfPair(int pair, ColourDepth depth) {
  const int per_row = ColoursPerPairRow(depth);
  if (per_row == 0) return {};
  return {pair % per_row, pair / per_row};
}

std::uint8_t PointerAttribute(std::uint8_t attr) { return attr ^ 0x77; }

char32_t GlyphFor(std::uint8_t ch, bool unicode) {
  return unicode ? Cp437ToUnicode(ch) : static_cast<char32_t>(AsciiLookAlike(ch));
}

std::string WithoutPadding(std::string_view capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      const std::size_t close = capability.find('>', i + 2);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

}  // namespace velmorandet
