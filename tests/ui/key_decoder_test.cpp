/*
 * Feeds raw terminal bytes to DecodeKeys and compares the resulting keys and pointer reports with
 * a table. Each table case runs twice: whole, and cut in two at every position. The decoder keeps
 * nothing between calls, so the caller must offer unconsumed bytes again and pass back the buttons
 * held; the tests at the end check those two duties on their own. Events turns decoder output into
 * Expected values, which can be compared and printed.
 */
#include "ui/key_decoder.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "ui/terminal_mapping.h"

namespace velmorandet {
namespace {

// An expected event: a key, or a pointer report at a screen cell with the buttons held.
struct Expected {
  // A key of zero marks a pointer report. Key and Pointer each leave the other kind's fields at
  // zero, so the default comparison also tells the kinds apart.
  KeyCode key = 0;
  int column = 0, row = 0, buttons = 0;
  bool operator==(const Expected&) const = default;
};

Expected Key(KeyCode key) { return {key}; }
Expected Pointer(int column, int row, int buttons) { return {0, column, row, buttons}; }

std::ostream& operator<<(std::ostream& out, const Expected& e) {
  if (e.key != 0) return out << "key " << std::hex << e.key << std::dec;
  return out << "pointer (" << e.column << "," << e.row << ") buttons " << e.buttons;
}

std::vector<Expected> Events(const DecodedInput& decoded) {
  std::vector<Expected> events;
  for (const InputEvent& event : decoded.events) {
    if (event.kind == InputEvent::Kind::kKey) {
      events.push_back(Key(event.key));
    } else {
      // Events carry pixels, eight to a cell in both directions, while the table counts cells from
      // 1: an x of 72 to 79 is column 10.
      events.push_back(Pointer(event.x / 8 + 1, event.y / 8 + 1, event.buttons));
    }
  }
  return events;
}

// The span borrows the text's bytes and must not outlive them.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

DecodedInput Decode(std::string_view bytes, bool more_may_follow, bool utf8 = true,
                    int buttons = 0, std::span<const NamedKeySequence> named = {}) {
  KeyDecoderOptions options;
  options.more_may_follow = more_may_follow;
  options.utf8 = utf8;
  options.buttons = buttons;
  options.named_sequences = named;
  return DecodeKeys(Bytes(bytes), options);
}

constexpr KeyCode kKeyF1 = 0x3B00;
constexpr KeyCode kKeyCtrlA = 0x1E01;
// The second entry gives the built-in sequence for Up another key, so a case can show that a named
// sequence wins over the built-in one.
const NamedKeySequence kNamed[] = {{"\x1bZZ", kKeyF1}, {"\x1b[A", kKeyDown}};

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Expected> events;  // once the terminal has paused
  bool utf8 = true;
  int buttons_before = 0;
  bool named = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// X10 mouse reports send each number as a single byte raised by 32: code 0 at column 10, row 14
// ends in a blank, an asterisk (42) and a full stop (46).
std::string X10(int code, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

// In mouse codes 0 is the left button and 2 the right, 32 is added for motion and 64 for the
// wheel. The expected mask has 1 for left and 2 for right, so pressing both and releasing the left
// gives 1, 3, 2. SGR ends a press with M and a release with m, while X10 uses code 3 for any
// release. Some literals are split, as in "\x1b" "1", because a hex escape would swallow a
// following hex digit.
const Case kCases[] = {
    {"Character", "a", {Key(KeyForChar('a'))}},
    {"Characters", "Ok!", {Key(KeyForChar('O')), Key(KeyForChar('k')), Key(KeyForChar('!'))}},
    {"Enter", "\r", {Key(kKeyEnter)}},
    {"Delete is Backspace", "\x7f", {Key(kKeyBackspace)}},
    {"Control character", "\x01", {Key(kKeyCtrlA)}},
    {"Lone Esc", "\x1b", {Key(kKeyEsc)}},
    {"Two Escs", "\x1b\x1b", {Key(kKeyEsc), Key(kKeyEsc)}},
    {"Esc then a sequence", "\x1b\x1b[A", {Key(kKeyEsc), Key(kKeyUp)}},
    {"Cursor key", "\x1b[A", {Key(kKeyUp)}},
    {"Cursor key, application form", "\x1bOD", {Key(kKeyLeft)}},
    {"Page key", "\x1b[5~", {Key(kKeyPgUp)}},
    {"F1 in three forms", "\x1bOP\x1b[11~\x1b[[A", {Key(kKeyF1), Key(kKeyF1), Key(kKeyF1)}},
    {"Modified key is dropped", "\x1b[1;5Ax", {Key(KeyForChar('x'))}},
    {"Unknown sequence is dropped", "\x1b[5q", {}},
    {"Alt and a letter", "\x1bx", {Key(AltKeyCodeFor('x'))}},
    {"Alt and a digit", "\x1b" "1", {Key(0x7800)}},
    {"Alt and [ alone", "\x1b[", {Key(AltKeyCodeFor('['))}},
    {"A byte that cannot belong ends the sequence", "\x1b[\x01",
     {Key(AltKeyCodeFor('[')), Key(kKeyCtrlA)}},
    {"Sequence cut short is dropped", "\x1b[5", {}},
    {"Esc before a control character", "\x1b\r", {Key(kKeyEsc), Key(kKeyEnter)}},
    {"UTF-8 character", "\xc3\xa9", {Key(0x0082)}},
    {"UTF-8 box drawing", "\xe2\x95\x90", {Key(0x00CD)}},
    {"Character without a glyph", "\xe2\x82\xac", {}},
    {"UTF-8 cut short is dropped", "\xc3", {}},
    {"Invalid lead byte", "\xff" "a", {Key(KeyForChar('a'))}},
    {"Missing continuation", "\xc3(", {Key(KeyForChar('('))}},
    {"Overlong form", "\xe0\x80\xaf", {}},
    {"Surrogate", "\xed\xa0\x80", {}},
    {"Single-byte character", "\xe9", {Key(0x0082)}, false},
    {"Esc and a UTF-8 character", "\x1b\xc3\xa9", {Key(kKeyEsc), Key(0x0082)}},
    {"SGR click", "\x1b[<0;10;14M\x1b[<0;10;14m", {Pointer(10, 14, 1), Pointer(10, 14, 0)}},
    {"SGR right button", "\x1b[<2;1;1M\x1b[<2;1;1m", {Pointer(1, 1, 2), Pointer(1, 1, 0)}},
    {"SGR motion keeps the buttons", "\x1b[<35;5;6M\x1b[<32;7;8M",
     {Pointer(5, 6, 1), Pointer(7, 8, 1)}, true, 1},
    {"SGR both buttons", "\x1b[<0;3;3M\x1b[<2;3;3M\x1b[<0;3;3m",
     {Pointer(3, 3, 1), Pointer(3, 3, 3), Pointer(3, 3, 2)}},
    {"SGR wheel and middle button give nothing", "\x1b[<64;1;1M\x1b[<1;1;1M\x1b[<1;1;1m", {}},
    {"SGR modifiers are ignored", "\x1b[<16;4;4M", {Pointer(4, 4, 1)}},
    {"SGR without coordinates is dropped", "\x1b[<0;0;0M", {}},
    {"SGR cut short is dropped", "\x1b[<0;10", {}},
    {"SGR interrupted", "\x1b[<0;1x", {Key(KeyForChar('x'))}},
    {"X10 click", X10(0, 10, 14) + X10(3, 10, 14), {Pointer(10, 14, 1), Pointer(10, 14, 0)}},
    {"X10 motion", X10(32 + 3, 2, 3), {Pointer(2, 3, 0)}},
    {"X10 cut short is dropped", "\x1b[M !", {}},
    {"Named sequence", "\x1bZZ", {Key(kKeyF1)}, true, 0, true},
    {"Named sequence before the built-in one", "\x1b[A", {Key(kKeyDown)}, true, 0, true},
    {"Named sequence's start alone", "\x1bZ", {Key(AltKeyCodeFor('Z'))}, true, 0, true},
    {"Without the name", "\x1bZZ", {Key(AltKeyCodeFor('Z')), Key(KeyForChar('Z'))}},
    {"Overlong sequence", "\x1b[" + std::string(40, '1') + "~",
     [] {
       // Of the 40 digits, 31 are dropped along with the Esc and the bracket; the nine left over
       // and the tilde are read as ordinary keys.
       std::vector<Expected> rest(9, Key(KeyForChar('1')));  // after the 32 bytes given up on
       rest.push_back(Key(KeyForChar('~')));
       return rest;
     }()},
};

class KeyDecoderTest : public ::testing::TestWithParam<Case> {
 protected:
  std::span<const NamedKeySequence> Named() const {
    // An empty span means no named sequences, so the same bytes, Esc Z Z, decode as Alt+Z and a
    // plain Z.
    return GetParam().named ? std::span<const NamedKeySequence>(kNamed)
                            : std::span<const NamedKeySequence>();
  }
};

TEST_P(KeyDecoderTest, DecodesTheWholeInputOnceTheTerminalHasPaused) {
  const Case& c = GetParam();
  const DecodedInput decoded = Decode(c.bytes, false, c.utf8, c.buttons_before, Named());
  EXPECT_EQ(Events(decoded), c.events);
  // Dropped input counts as consumed too: Esc [ 5 gives no event, yet all three bytes are used up.
  // Bytes left behind after a pause would be offered again and again.
  EXPECT_EQ(decoded.consumed, c.bytes.size());
}

// However the bytes are cut into two reads, what the pieces give (the first while more may
// follow, its rest offered again with the second) is what the whole gives.
TEST_P(KeyDecoderTest, BytesInTwoPiecesGiveTheSameEvents) {
  const Case& c = GetParam();
  // Both ends are included, so the first or the second piece may be empty.
  for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const DecodedInput first =
        Decode(std::string_view(c.bytes).substr(0, cut), true, c.utf8, c.buttons_before, Named());
    ASSERT_LE(first.consumed, cut);
    // Cutting Esc [ A after two bytes makes the first call consume nothing, so the second gets all
    // three bytes and gives one Up, not Alt+[ and an A.
    const std::string rest = c.bytes.substr(first.consumed);
    // The buttons come from the first call, not from the case: in the case with both buttons, a
    // cut after the first press must carry the left button over for the next report to give 3.
    const DecodedInput second = Decode(rest, false, c.utf8, first.buttons, Named());
    std::vector<Expected> events = Events(first);
    for (const Expected& e : Events(second)) events.push_back(e);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(second.consumed, rest.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                           // GoogleTest rejects blanks and punctuation in parameter names, so only
                           // letters and digits are kept. The results must still be unique; two
                           // cases whose names differ only in punctuation would clash.
                           std::string name;
                           for (const char ch : std::string_view(param_info.param.name)) {
                             if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                 (ch >= '0' && ch <= '9')) {
                               name += ch;
                             }
                           }
                           return name;
                         });

TEST(KeyDecoderPiecesTest, ASequenceCutOffWaitsWhileMoreMayFollow) {
  for (const std::string_view start : {"\x1b", "\x1b[", "\x1b[1", "\x1bO", "\x1b[<0;5",
                                       "\x1b[M ", "\xc3", "\xe2\x95"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(start)));
    // The leading k is complete and is delivered at once. A consumed count of 1 shows that the
    // unfinished bytes after it are neither decoded nor lost.
    const DecodedInput decoded = Decode(std::string("k") + std::string(start), true);
    EXPECT_EQ(Events(decoded), std::vector<Expected>{Key(KeyForChar('k'))});
    EXPECT_EQ(decoded.consumed, 1u);
  }
}

TEST(KeyDecoderPiecesTest, TheButtonsHeldComeBackForTheNextBytes) {
  const DecodedInput pressed = Decode("\x1b[<0;2;2M", false);
  EXPECT_EQ(pressed.buttons, 1);
  // Code 35 is motion that names no button. The 1 in the result can only come from the state
  // passed in, without which the drag would look like a release.
  const DecodedInput moved = Decode(X10(32 + 3, 3, 2), false, true, pressed.buttons);
  EXPECT_EQ(Events(moved), std::vector<Expected>{Pointer(3, 2, 1)});
  EXPECT_EQ(moved.buttons, 1);
}

}  // namespace
}  // namespace velmorandet
