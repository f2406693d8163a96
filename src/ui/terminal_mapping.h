// The translations of the real terminal, as pure functions so that they can be checked without a
// terminal: keys read from curses into KeyCodes, mouse reports into button states, attribute
// bytes into colours and video attributes, character bytes into the glyphs to draw. Key values,
// mouse report masks and colour numbers are those of the curses library; the functions call none
// of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/key_codes.h"

namespace velmorandet {

// One key as curses read it: a character, or a function key (a KEY_ value).
struct CursesKey {
  std::uint32_t value = 0;
  bool function_key = false;
};

// The KeyCode of a key, 0 for keys the system has no KeyCode for (they are dropped). The curses
// code of a window resize is not a key either.
KeyCode KeyCodeFor(CursesKey key);
// The KeyCode of the character ch typed with Alt (the terminal sends Esc, then ch): the key's scan
// code with character 0 as on a PC; 0 when the PC keyboard has no Alt code for ch.
KeyCode AltKeyCodeFor(char32_t ch);

// Key sequences that the terminal's description does not name (TERM names another terminal than
// the one in use, as under a multiplexer) reach the program as Esc and the bytes after it. These
// two functions recognise the common VT100 and xterm forms among those bytes: CSI ("[",
// parameter and intermediate bytes 0x20-0x3F, a final byte 0x40-0x7E) and SS3 ("O", one byte).
enum class SequenceProgress { kNone, kIncomplete, kComplete };
SequenceProgress EscapeSequenceProgress(std::string_view after_escape);
// The KeyCode of a complete sequence; 0 for one the system has no key for, modified keys and mouse
// reports included (such sequences are dropped, never typed as characters).
KeyCode KeyCodeForEscapeSequence(std::string_view after_escape);

// The button states (bit 0 left, bit 1 right) that a mouse report leads through from `buttons`:
// one state for a press, a release or motion, two (down, then up) for a click. Empty for reports
// of no interest (the wheel, the middle button).
std::vector<int> ButtonStatesAfter(int buttons, std::uint32_t report);

// How many colours the terminal can show for the console's attributes.
enum class ColourDepth { kNone, kEight, kSixteen };
// The depth a terminal with that many colours and colour pairs gets: 16 colours need all 256 pairs
// (bright backgrounds included), 8 colours their 64.
ColourDepth DepthFor(bool has_colours, int colours, int colour_pairs);

// How one attribute byte is drawn: curses colour numbers and video attributes.
struct CellStyle {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// The curses colour number of a console colour 0..15 (the two orders of red and blue differ).
int CursesColour(int console_colour);
// The style of an attribute (bits 0-3 foreground, 4-6 background, 7 blink). With 16 colours the
// high-intensity foregrounds are the bright colours; with 8 they are bold. Blink is blink where the
// terminal has it, else a bright background where it has 16 colours, else nothing. Without colours
// a non-black background becomes reverse video and high intensity bold.
CellStyle StyleFor(std::uint8_t attr, ColourDepth depth, bool terminal_blinks);
// The colour pair of a style: background x (8 or 16) + foreground, so that pair 0, which curses
// keeps for the default colours, is black on black. 0 without colours.
int ColourPairFor(const CellStyle& style, ColourDepth depth);
// How many colour pairs ColourPairFor uses, and the curses colours each of them is given.
int ColourPairCount(ColourDepth depth);
struct PairColours {
  int foreground = 0;
  int background = 0;
  bool operator==(const PairColours&) const = default;
};
PairColours ColoursOfPair(int pair, ColourDepth depth);

// The attribute of the cell under the pointer: foreground and background colours inverted,
// intensity and blink kept.
std::uint8_t PointerAttribute(std::uint8_t attr);

// The glyph of a character byte: its code page 437 glyph where the terminal takes Unicode, else an
// ASCII look-alike (lines and corners of the frames, shades as '#', '?' for the rest).
char32_t GlyphFor(std::uint8_t ch, bool unicode);

// A terminal capability string without its padding delays ("$<5>"), as written by hand rather
// than through the library.
std::string WithoutPadding(std::string_view capability);

}  // namespace velmorandet
