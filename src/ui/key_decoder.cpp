#include "ui/key_decoder.h"

#include <string>

#include "ui/terminal_mapping.h"

namespace velmorandet {
namespace {

constexpr std::uint8_t kEscape = 27;
constexpr char32_t kInvalidCharacter = 0xFFFFFFFF;
constexpr int kPointerUnitsPerCell = 8;
constexpr int kMouseCoordinateOffset = 32;  // of the X10 form's bytes
constexpr int kMouseMotion = 32, kMouseWheel = 64;

// One character of the bytes: its code point and byte length; length 0 when it is cut off at the
// end and more may follow.
struct Character {
  char32_t code_point;
  std::size_t length;
};

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> bytes, const KeyDecoderOptions& options)
      : bytes_(bytes), options_(options), buttons_(options.buttons & 3) {}

  DecodedInput Run() {
    while (at_ < bytes_.size() && DecodeOne()) {
    }
    out_.consumed = at_;
    out_.buttons = buttons_;
    return std::move(out_);
  }

 private:
  std::size_t Size() const { return bytes_.size(); }
  bool MoreMayFollow() const { return options_.more_may_follow; }

  void PushKey(KeyCode key) {
    if (key == 0) return;
    InputEvent event;
    event.kind = InputEvent::Kind::kKey;
    event.key = key;
    out_.events.push_back(event);
  }

  void PushPointer(int column, int row) {
    InputEvent event;
    event.kind = InputEvent::Kind::kPointer;
    event.x = (column - 1) * kPointerUnitsPerCell;
    event.y = (row - 1) * kPointerUnitsPerCell;
    event.buttons = buttons_;
    out_.events.push_back(event);
  }

  // Decodes what starts at at_; false when it is cut off and more may follow (at_ unchanged).
  bool DecodeOne() {
    if (std::size_t length = 0; MatchNamed(&length)) return length != 0;
    if (bytes_[at_] == kEscape) return DecodeEscape();
    const Character c = CharacterAt(at_);
    if (c.length == 0) return false;
    at_ += c.length;
    PushCharacter(c.code_point);
    return true;
  }

  void PushCharacter(char32_t code_point) {
    if (code_point != kInvalidCharacter) PushKey(KeyCodeFor(CursesKey{code_point, false}));
  }

  // A named sequence at at_: true with its key pushed and *length its bytes, or true with
  // *length 0 when the bytes are the start of one and more may follow; false when none fits.
  bool MatchNamed(std::size_t* length) {
    const std::string_view rest(reinterpret_cast<const char*>(bytes_.data()) + at_, Size() - at_);
    const NamedKeySequence* best = nullptr;
    bool prefix = false;
    for (const NamedKeySequence& named : options_.named_sequences) {
      if (named.bytes.empty()) continue;
      if (rest.substr(0, named.bytes.size()) == named.bytes) {
        if (best == nullptr || named.bytes.size() > best->bytes.size()) best = &named;
      } else if (named.bytes.size() > rest.size() && named.bytes.substr(0, rest.size()) == rest) {
        prefix = true;
      }
    }
    if (prefix && MoreMayFollow()) {
      *length = 0;
      return true;
    }
    if (best == nullptr) return false;
    *length = best->bytes.size();
    at_ += best->bytes.size();
    PushKey(best->key);
    return true;
  }

  Character CharacterAt(std::size_t at) const {
    const std::uint8_t lead = bytes_[at];
    if (lead < 0x80 || !options_.utf8) return {lead, 1};
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0) return {kInvalidCharacter, 1};
    char32_t code_point = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
      if (at + i == Size()) return {kInvalidCharacter, MoreMayFollow() ? 0 : i};
      if (!IsContinuation(bytes_[at + i])) return {kInvalidCharacter, i};
      code_point = (code_point << 6) | (bytes_[at + i] & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = code_point >= least[length] && code_point <= 0x10FFFF &&
                       (code_point < 0xD800 || code_point > 0xDFFF);
    return {valid ? code_point : kInvalidCharacter, length};
  }

  // Esc at at_: a sequence, a character typed with Alt, or the Esc key itself.
  bool DecodeEscape() {
    if (at_ + 1 == Size()) {
      if (MoreMayFollow()) return false;
      ++at_;
      PushKey(kKeyEsc);
      return true;
    }
    const std::uint8_t next = bytes_[at_ + 1];
    if (next == '[' || next == 'O') return DecodeSequence();
    const Character c = CharacterAt(at_ + 1);
    if (c.length == 0) return false;
    const KeyCode alt = AltKeyCodeFor(c.code_point);
    if (alt != 0) {
      at_ += 1 + c.length;
      PushKey(alt);
      return true;
    }
    ++at_;  // the Esc key; what follows is read as usual
    PushKey(kKeyEsc);
    return true;
  }

  // Esc and "[" or "O" at at_.
  bool DecodeSequence() {
    const std::size_t start = at_ + 1;
    if (bytes_[start] == '[' && start + 1 < Size()) {
      if (bytes_[start + 1] == 'M') return DecodeX10Mouse();
      if (bytes_[start + 1] == '<') return DecodeSgrMouse();
    }
    std::string sequence(1, static_cast<char>(bytes_[start]));
    std::size_t end = start + 1;
    while (EscapeSequenceProgress(sequence) == SequenceProgress::kIncomplete &&
           sequence.size() < kLongestKeySequence) {
      if (end == Size()) {
        if (MoreMayFollow()) return false;
        break;
      }
      const std::uint8_t byte = bytes_[end];
      // A byte that cannot belong to the sequence ends it and is read as usual.
      if (byte >= 0x80 ||
          EscapeSequenceProgress(sequence + static_cast<char>(byte)) == SequenceProgress::kNone) {
        break;
      }
      sequence += static_cast<char>(byte);
      ++end;
    }
    at_ = end;
    if (EscapeSequenceProgress(sequence) == SequenceProgress::kComplete) {
      PushKey(KeyCodeForEscapeSequence(sequence));
    } else if (sequence.size() == 1) {
      PushKey(AltKeyCodeFor(static_cast<unsigned char>(sequence[0])));
    }
    return true;
  }

  // "Esc [ M" and three bytes: the button code, the column and the row, each plus 32.
  bool DecodeX10Mouse() {
    constexpr std::size_t kLength = 6;
    if (at_ + kLength > Size()) {
      if (MoreMayFollow()) return false;
      at_ = Size();  // cut short: dropped
      return true;
    }
    const int code = bytes_[at_ + 3] - kMouseCoordinateOffset;
    const int column = bytes_[at_ + 4] - kMouseCoordinateOffset;
    const int row = bytes_[at_ + 5] - kMouseCoordinateOffset;
    at_ += kLength;
    if (code >= 0 && column >= 1 && row >= 1) TakeMouseReport(code, column, row, true, false);
    return true;
  }

  // "Esc [ <" code ";" column ";" row, then "M" (pressed or moved) or "m" (released).
  bool DecodeSgrMouse() {
    int fields[3] = {0, 0, 0};
    int field = 0;
    for (std::size_t end = at_ + 3; end < Size(); ++end) {
      const std::uint8_t byte = bytes_[end];
      const bool too_long = end - at_ >= kLongestKeySequence;
      if (byte >= '0' && byte <= '9' && !too_long) {
        fields[field] = fields[field] * 10 + (byte - '0');
        if (fields[field] > 0xFFFF) fields[field] = 0xFFFF;
        continue;
      }
      if (byte == ';' && field < 2 && !too_long) {
        ++field;
        continue;
      }
      if ((byte == 'M' || byte == 'm') && field == 2 && !too_long) {
        at_ = end + 1;
        if (fields[1] >= 1 && fields[2] >= 1) {
          TakeMouseReport(fields[0], fields[1], fields[2], false, byte == 'm');
        }
        return true;
      }
      at_ = end;  // not a report after all: dropped up to the byte, which is read as usual
      return true;
    }
    if (MoreMayFollow()) return false;
    at_ = Size();
    return true;
  }

  // Only the left and the right button are of interest; the wheel and the middle button give no
  // report, motion gives one with the buttons as they are.
  void TakeMouseReport(int code, int column, int row, bool x10, bool released) {
    if (code & kMouseWheel) return;
    if ((code & kMouseMotion) == 0) {
      const int button = code & 3;
      if (x10 && button == 3) {
        buttons_ = 0;  // the X10 form does not tell which button was let go
      } else if (button == 0 || button == 2) {
        const int bit = button == 0 ? 1 : 2;
        buttons_ = released ? buttons_ & ~bit : buttons_ | bit;
      } else {
        return;
      }
    }
    PushPointer(column, row);
  }

  std::span<const std::uint8_t> bytes_;
  const KeyDecoderOptions& options_;
  int buttons_;
  std::size_t at_ = 0;
  DecodedInput out_;
};

}  // namespace

DecodedInput DecodeKeys(std::span<const std::uint8_t> bytes, const KeyDecoderOptions& options) {
  return Decoder(bytes, options).Run();
}

}  // namespace velmorandet
