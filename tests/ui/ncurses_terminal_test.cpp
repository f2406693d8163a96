// The real terminal's translations: curses keys to PC KeyCodes, mouse reports to button states,
// attribute bytes to colours, character bytes to glyphs. None of them needs a terminal.
#include <gtest/gtest.h>

#include <set>

#include "base/cp437.h"
#include "ui/terminal_mapping.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace velmorandet {
namespace {

struct KeyCase {
  const char* name;
  CursesKey key;
  KeyCode expected;
};

CursesKey Char(std::uint32_t c) { return CursesKey{c, false}; }
CursesKey Function(int key) { return CursesKey{static_cast<std::uint32_t>(key), true}; }

TEST(TerminalMappingTest, KeysBecomePcKeyCodes) {
  const KeyCase cases[] = {
      {"Up", Function(KEY_UP), 0x4800},
      {"Down", Function(KEY_DOWN), 0x5000},
      {"Left", Function(KEY_LEFT), 0x4B00},
      {"Right", Function(KEY_RIGHT), 0x4D00},
      {"Home", Function(KEY_HOME), 0x4700},
      {"End", Function(KEY_END), 0x4F00},
      {"PgUp", Function(KEY_PPAGE), 0x4900},
      {"PgDn", Function(KEY_NPAGE), 0x5100},
      {"Ins", Function(KEY_IC), 0x5200},
      {"Del", Function(KEY_DC), 0x5300},
      {"keypad Home", Function(KEY_A1), 0x4700},
      {"keypad PgDn", Function(KEY_C3), 0x5100},
      {"Find as Home", Function(KEY_FIND), 0x4700},
      {"Select as End", Function(KEY_SELECT), 0x4F00},
      {"F1", Function(KEY_F(1)), 0x3B00},
      {"F2", Function(KEY_F(2)), 0x3C00},
      {"F10", Function(KEY_F(10)), 0x4400},
      {"F11", Function(KEY_F(11)), 0x8500},
      {"F12", Function(KEY_F(12)), 0x8600},
      {"Return", Char('\r'), 0x1C0D},
      {"line feed", Char('\n'), 0x1C0D},
      {"keypad Enter", Function(KEY_ENTER), 0x1C0D},
      {"DEL", Char(127), 0x0E08},
      {"^H", Char(8), 0x0E08},
      {"Backspace key", Function(KEY_BACKSPACE), 0x0E08},
      {"Esc", Char(27), 0x011B},
      {"Tab", Char('\t'), 0x0F09},
      {"Shift-Tab", Function(KEY_BTAB), 0x0F00},
      {"a", Char('a'), 0x1E61},
      {"A", Char('A'), 0x1E41},
      {"y", Char('y'), 0x1579},
      {"N", Char('N'), 0x314E},
      {"space", Char(' '), 0x3920},
      {"1", Char('1'), 0x0231},
      {"~", Char('~'), 0x297E},
      {"Ctrl-C", Char(3), 0x2E03},
      {"Ctrl-Z", Char(26), 0x2C1A},
      {"Ctrl-@", Char(0), 0x0300},
      {"e acute", Char(0x00E9), 0x0082},
      {"pound sign", Char(0x00A3), 0x009C},
      {"no code page 437 glyph", Char(0x4E2D), 0},
      {"window resize", Function(KEY_RESIZE), 0},
      {"mouse report", Function(KEY_MOUSE), 0},
      {"F20", Function(KEY_F(20)), 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyCodeFor(c.key), c.expected);
  }
}

TEST(TerminalMappingTest, NoKeyEverBecomesTheCodeOfNothing) {
  // 0 means "no key" to the input loop: a character that maps must never give it.
  for (std::uint32_t c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const std::uint32_t typed = c < 128 ? c : Cp437ToUnicode(static_cast<std::uint8_t>(c));
    EXPECT_NE(KeyCodeFor(Char(typed)), 0);
  }
}

TEST(TerminalMappingTest, AltWithACharacterGivesItsScanCodeAlone) {
  const struct {
    char32_t ch;
    KeyCode expected;
  } cases[] = {
      {'x', 0x2D00}, {'X', 0x2D00}, {'q', 0x1000}, {'m', 0x3200}, {'1', 0x7800},  {'9', 0x8000},
      {'0', 0x8100}, {'-', 0x8200}, {'=', 0x8300}, {' ', 0},      {U'\u00E9', 0}, {'\t', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    EXPECT_EQ(AltKeyCodeFor(c.ch), c.expected);
  }
}

TEST(TerminalMappingTest, EscapeSequencesAreMeasured) {
  const struct {
    const char* after_escape;
    SequenceProgress expected;
  } cases[] = {
      {"", SequenceProgress::kNone},
      {"x", SequenceProgress::kNone},
      {"[", SequenceProgress::kIncomplete},
      {"[1", SequenceProgress::kIncomplete},
      {"[1~", SequenceProgress::kComplete},
      {"[1;5A", SequenceProgress::kComplete},
      {"[<0;30", SequenceProgress::kIncomplete},
      {"[<0;30;12M", SequenceProgress::kComplete},
      {"[1\r", SequenceProgress::kNone},
      {"[Ax", SequenceProgress::kNone},
      {"O", SequenceProgress::kIncomplete},
      {"OP", SequenceProgress::kComplete},
      {"O ", SequenceProgress::kNone},
      {"OPx", SequenceProgress::kNone},
      {"[[", SequenceProgress::kIncomplete},
      {"[[A", SequenceProgress::kComplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after_escape);
    EXPECT_EQ(EscapeSequenceProgress(c.after_escape), c.expected);
  }
}

TEST(TerminalMappingTest, UnnamedKeySequencesBecomeKeyCodesOrNothing) {
  const struct {
    const char* after_escape;
    KeyCode expected;
  } cases[] = {
      {"[A", 0x4800},   {"OB", 0x5000},    {"[C", 0x4D00},  {"OD", 0x4B00},   {"[H", 0x4700},
      {"OF", 0x4F00},   {"[1~", 0x4700},   {"[4~", 0x4F00}, {"[2~", 0x5200},  {"[3~", 0x5300},
      {"[5~", 0x4900},  {"[6~", 0x5100},   {"OP", 0x3B00},  {"[11~", 0x3B00}, {"[15~", 0x3F00},
      {"[17~", 0x4000}, {"[21~", 0x4400},  {"[[A", 0x3B00}, {"OM", 0x1C0D},   {"[Z", 0x0F00},
      {"[1;5A", 0},     {"[<0;30;12M", 0}, {"[99~", 0},     {"[", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after_escape);
    EXPECT_EQ(KeyCodeForEscapeSequence(c.after_escape), c.expected);
  }
}

TEST(TerminalMappingTest, MouseReportsBecomeButtonStates) {
  const struct {
    const char* name;
    int before;
    std::uint32_t report;
    std::vector<int> expected;
  } cases[] = {
      {"left press", 0, BUTTON1_PRESSED, {1}},
      {"left release", 1, BUTTON1_RELEASED, {0}},
      {"right press", 0, BUTTON3_PRESSED, {2}},
      {"right release keeps left", 3, BUTTON3_RELEASED, {1}},
      {"motion keeps a held button", 1, REPORT_MOUSE_POSITION, {1}},
      {"motion without buttons", 0, REPORT_MOUSE_POSITION, {0}},
      {"left click is down then up", 0, BUTTON1_CLICKED, {1, 0}},
      {"double click of the left, right held", 2, BUTTON1_DOUBLE_CLICKED, {3, 2}},
      {"wheel", 0, BUTTON4_PRESSED, {}},
      {"middle button", 0, BUTTON2_PRESSED, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ButtonStatesAfter(c.before, c.report), c.expected);
  }
}

TEST(TerminalMappingTest, ConsoleColoursBecomeCursesColours) {
  const int expected[16] = {
      COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,      COLOR_CYAN,
      COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,     COLOR_WHITE,
      COLOR_BLACK + 8, COLOR_BLUE + 8,    COLOR_GREEN + 8,  COLOR_CYAN + 8,
      COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8,
  };
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(CursesColour(colour), expected[colour]);
  }
}

CellStyle Style(int foreground, int background, bool bold = false, bool blink = false,
                bool reverse = false) {
  return CellStyle{foreground, background, bold, blink, reverse};
}

TEST(TerminalMappingTest, AttributesBecomeStyles) {
  const struct {
    const char* name;
    std::uint8_t attr;
    ColourDepth depth;
    bool terminal_blinks;
    CellStyle expected;
  } cases[] = {
      {"grey on black", 0x07, ColourDepth::kSixteen, true, Style(COLOR_WHITE, COLOR_BLACK)},
      {"white on blue", 0x1F, ColourDepth::kSixteen, true, Style(COLOR_WHITE + 8, COLOR_BLUE)},
      {"yellow on red", 0x4E, ColourDepth::kSixteen, true, Style(COLOR_YELLOW + 8, COLOR_RED)},
      {"8 colours: yellow is bold brown", 0x4E, ColourDepth::kEight, true,
       Style(COLOR_YELLOW, COLOR_RED, true)},
      {"8 colours: dark grey is bold black", 0x08, ColourDepth::kEight, true,
       Style(COLOR_BLACK, COLOR_BLACK, true)},
      {"blink where the terminal blinks", 0x9F, ColourDepth::kSixteen, true,
       Style(COLOR_WHITE + 8, COLOR_BLUE, false, true)},
      {"blink as bright background", 0x9F, ColourDepth::kSixteen, false,
       Style(COLOR_WHITE + 8, COLOR_BLUE + 8)},
      {"8 colours, no blink: blink dropped", 0x9F, ColourDepth::kEight, false,
       Style(COLOR_WHITE, COLOR_BLUE, true)},
      {"8 colours with blink", 0xC1, ColourDepth::kEight, true,
       Style(COLOR_BLUE, COLOR_RED, false, true)},
      {"monochrome: background is reverse", 0x70, ColourDepth::kNone, true,
       Style(COLOR_WHITE, COLOR_BLACK, false, false, true)},
      {"monochrome: high intensity is bold", 0x0F, ColourDepth::kNone, false,
       Style(COLOR_WHITE, COLOR_BLACK, true)},
      {"monochrome blink", 0x87, ColourDepth::kNone, true,
       Style(COLOR_WHITE, COLOR_BLACK, false, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StyleFor(c.attr, c.depth, c.terminal_blinks), c.expected);
  }
}

// Every attribute byte lands on a colour pair that exists and that holds the style's colours, and
// different colours never share a pair.
TEST(TerminalMappingTest, EveryAttributeHasTheColourPairOfItsColours) {
  for (const ColourDepth depth : {ColourDepth::kEight, ColourDepth::kSixteen}) {
    for (const bool blinks : {false, true}) {
      std::set<std::pair<int, int>> colours_seen;
      std::set<int> pairs_seen;
      for (int attr = 0; attr < 256; ++attr) {
        SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(depth) << " blinks "
                                        << blinks << " attr " << attr);
        const CellStyle style = StyleFor(static_cast<std::uint8_t>(attr), depth, blinks);
        const int pair = ColourPairFor(style, depth);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, ColourPairCount(depth));
        EXPECT_EQ(ColoursOfPair(pair, depth), (PairColours{style.foreground, style.background}));
        colours_seen.insert({style.foreground, style.background});
        pairs_seen.insert(pair);
      }
      EXPECT_EQ(pairs_seen.size(), colours_seen.size());
    }
  }
  // Black on black is the pair curses keeps for the default colours.
  EXPECT_EQ(ColourPairFor(StyleFor(0x00, ColourDepth::kSixteen, true), ColourDepth::kSixteen), 0);
  EXPECT_EQ(ColourPairFor(StyleFor(0x08, ColourDepth::kEight, true), ColourDepth::kEight), 0);
}

TEST(TerminalMappingTest, DepthFollowsColoursAndPairs) {
  const struct {
    bool has_colours;
    int colours, pairs;
    ColourDepth expected;
  } cases[] = {
      {true, 256, 65536, ColourDepth::kSixteen}, {true, 16, 256, ColourDepth::kSixteen},
      {true, 16, 64, ColourDepth::kEight},       {true, 8, 64, ColourDepth::kEight},
      {true, 8, 63, ColourDepth::kNone},         {false, 256, 65536, ColourDepth::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.pairs << " pairs");
    EXPECT_EQ(DepthFor(c.has_colours, c.colours, c.pairs), c.expected);
  }
}

TEST(TerminalMappingTest, PointerCellHasItsColoursInverted) {
  EXPECT_EQ(PointerAttribute(0x07), 0x70);
  EXPECT_EQ(PointerAttribute(0x1F), 0x68);
  EXPECT_EQ(PointerAttribute(0x8E), 0xF9);
  for (int attr = 0; attr < 256; ++attr) {
    const auto byte = static_cast<std::uint8_t>(attr);
    EXPECT_NE(PointerAttribute(byte), byte);
    EXPECT_EQ(PointerAttribute(PointerAttribute(byte)), byte);
  }
}

TEST(TerminalMappingTest, GlyphsAreCodePage437OrAsciiLookAlikes) {
  const struct {
    std::uint8_t ch;
    char32_t unicode, ascii;
  } cases[] = {
      {'A', U'A', 'A'},       {0x00, U' ', ' '},      {0xC9, U'\u2554', '+'},
      {0xCD, U'\u2550', '-'}, {0xBA, U'\u2551', '|'}, {0xC4, U'\u2500', '-'},
      {0xB3, U'\u2502', '|'}, {0xDA, U'\u250C', '+'}, {0xB1, U'\u2592', '#'},
      {0xDB, U'\u2588', '#'}, {0x10, U'\u25BA', '>'}, {0x82, U'\u00E9', '?'},
      {0xFA, U'\u00B7', '.'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    EXPECT_EQ(GlyphFor(c.ch, true), c.unicode);
    EXPECT_EQ(GlyphFor(c.ch, false), c.ascii);
  }
  for (int ch = 0; ch < 256; ++ch) {
    SCOPED_TRACE(ch);
    const char32_t ascii = GlyphFor(static_cast<std::uint8_t>(ch), false);
    EXPECT_GE(ascii, U' ');
    EXPECT_LE(ascii, U'~');
  }
}

TEST(TerminalMappingTest, PaddingIsTakenOutOfCapabilities) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\033[?1049l$<5>", "\033[?1049l"},   {"a$<2*/>b", "ab"}, {"$5 and $", "$5 and $"},
      {"$<unterminated", "$<unterminated"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(WithoutPadding(c.in), c.out);
  }
}

}  // namespace
}  // namespace velmorandet
