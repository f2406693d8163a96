#include "formats/latex_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "base/utf8.h"

namespace velmorandet {
namespace {

struct Command {
  std::string_view name;
  std::string_view text;  // UTF-8
};

// Commands without an argument and what they stand for, in name order.
constexpr Command kCommands[] = {
    {"AA", "\u00C5"},
    {"AE", "\u00C6"},
    {"DH", "\u00D0"},
    {"DJ", "\u0110"},
    {"Delta", "\u0394"},
    {"Gamma", "\u0393"},
    {"L", "\u0141"},
    {"LaTeX", "LaTeX"},
    {"Lambda", "\u039B"},
    {"Leftarrow", "\u21D0"},
    {"Leftrightarrow", "\u21D4"},
    {"NG", "\u014A"},
    {"O", "\u00D8"},
    {"OE", "\u0152"},
    {"Omega", "\u03A9"},
    {"P", "\u00B6"},
    {"Phi", "\u03A6"},
    {"Pi", "\u03A0"},
    {"Psi", "\u03A8"},
    {"Rightarrow", "\u21D2"},
    {"S", "\u00A7"},
    {"Sigma", "\u03A3"},
    {"TH", "\u00DE"},
    {"TeX", "TeX"},
    {"Theta", "\u0398"},
    {"Upsilon", "\u03A5"},
    {"Xi", "\u039E"},
    {"aa", "\u00E5"},
    {"ae", "\u00E6"},
    {"alpha", "\u03B1"},
    {"approx", "\u2248"},
    {"ast", "*"},
    {"beta", "\u03B2"},
    {"bullet", "\u2022"},
    {"cdot", "\u00B7"},
    {"cdots", "\u2026"},
    {"chi", "\u03C7"},
    {"circ", "\u00B0"},
    {"copyright", "\u00A9"},
    {"dag", "\u2020"},
    {"ddag", "\u2021"},
    {"deg", "\u00B0"},
    {"delta", "\u03B4"},
    {"dh", "\u00F0"},
    {"div", "\u00F7"},
    {"dj", "\u0111"},
    {"dots", "\u2026"},
    {"ell", "\u2113"},
    {"epsilon", "\u03B5"},
    {"equiv", "\u2261"},
    {"eta", "\u03B7"},
    {"gamma", "\u03B3"},
    {"ge", "\u2265"},
    {"geq", "\u2265"},
    {"gg", "\u226B"},
    {"i", "\u0131"},
    {"infty", "\u221E"},
    {"iota", "\u03B9"},
    {"j", "\u0237"},
    {"kappa", "\u03BA"},
    {"l", "\u0142"},
    {"lambda", "\u03BB"},
    {"ldots", "\u2026"},
    {"le", "\u2264"},
    {"leftarrow", "\u2190"},
    {"leftrightarrow", "\u2194"},
    {"leq", "\u2264"},
    {"ll", "\u226A"},
    {"mp", "\u2213"},
    {"mu", "\u03BC"},
    {"ne", "\u2260"},
    {"neq", "\u2260"},
    {"ng", "\u014B"},
    {"nu", "\u03BD"},
    {"o", "\u00F8"},
    {"oe", "\u0153"},
    {"omega", "\u03C9"},
    {"phi", "\u03C6"},
    {"pi", "\u03C0"},
    {"pm", "\u00B1"},
    {"prime", "\u2032"},
    {"propto", "\u221D"},
    {"psi", "\u03C8"},
    {"rho", "\u03C1"},
    {"rightarrow", "\u2192"},
    {"sigma", "\u03C3"},
    {"sim", "\u223C"},
    {"simeq", "\u2243"},
    {"ss", "\u00DF"},
    {"tau", "\u03C4"},
    {"textasciicircum", "^"},
    {"textasciigrave", "`"},
    {"textasciitilde", "~"},
    {"textbackslash", "\\"},
    {"textbar", "|"},
    {"textbullet", "\u2022"},
    {"textcopyright", "\u00A9"},
    {"textdegree", "\u00B0"},
    {"textemdash", "\u2014"},
    {"textendash", "\u2013"},
    {"textgreater", ">"},
    {"textless", "<"},
    {"textmu", "\u00B5"},
    {"textperiodcentered", "\u00B7"},
    {"textpm", "\u00B1"},
    {"textquotedblleft", "\u201C"},
    {"textquotedblright", "\u201D"},
    {"textquoteleft", "\u2018"},
    {"textquoteright", "\u2019"},
    {"textregistered", "\u00AE"},
    {"texttimes", "\u00D7"},
    {"texttrademark", "\u2122"},
    {"textunderscore", "_"},
    {"th", "\u00FE"},
    {"theta", "\u03B8"},
    {"times", "\u00D7"},
    {"to", "\u2192"},
    {"upsilon", "\u03C5"},
    {"varepsilon", "\u03B5"},
    {"varphi", "\u03C6"},
    {"vartheta", "\u03D1"},
    {"xi", "\u03BE"},
    {"zeta", "\u03B6"},
};

constexpr bool InNameOrder() {
  for (std::size_t i = 1; i < std::size(kCommands); ++i) {
    if (!(kCommands[i - 1].name < kCommands[i].name)) return false;
  }
  return true;
}
static_assert(InNameOrder(), "the commands are searched by halves");

struct Accent {
  std::string_view name;
  char32_t mark;  // the combining character
};

// Accent commands, which take a letter or a braced argument.
constexpr Accent kAccents[] = {
    {"'", 0x0301}, {"`", 0x0300}, {"^", 0x0302}, {"\"", 0x0308}, {"~", 0x0303}, {"=", 0x0304},
    {".", 0x0307}, {"u", 0x0306}, {"v", 0x030C}, {"H", 0x030B},  {"c", 0x0327}, {"k", 0x0328},
    {"r", 0x030A}, {"b", 0x0331}, {"d", 0x0323}, {"t", 0x0361},
};

// Commands of one character that stand for a character or for nothing (space commands are
// blanks).
constexpr std::pair<char, std::string_view> kSymbolCommands[] = {
    {'&', "&"}, {'%', "%"}, {'$', "$"}, {'#', "#"},  {'_', "_"}, {'{', "{"}, {'}', "}"}, {' ', " "},
    {',', " "}, {';', " "}, {':', " "}, {'\\', " "}, {'!', ""},  {'-', ""},  {'/', ""},  {'@', ""},
};

// The most marks one letter takes from accents around it, and the deepest braced accent
// argument decoded as one.
constexpr std::size_t kMostAccentMarks = 16;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A set of characters, looked up by table.
class CharacterSet {
 public:
  constexpr explicit CharacterSet(std::string_view characters) {
    for (const char c : characters) in_[static_cast<unsigned char>(c)] = true;
  }
  // Where the first character of text from at that is in the set is; text.size() if none.
  std::size_t FirstIn(std::string_view text, std::size_t at) const {
    while (at < text.size() && !in_[static_cast<unsigned char>(text[at])]) ++at;
    return at;
  }

 private:
  std::array<bool, 256> in_{};
};

// The characters that DecodeLatex does not copy as they are, and those EncodeLatex may change.
constexpr CharacterSet kMarkup("{}$^_~-`'\\");
constexpr CharacterSet kMarkupOrDoubled("\\{}$&%#_~^`-'");

const Command* FindCommand(std::string_view name) {
  const auto* end = std::end(kCommands);
  const auto* it =
      std::lower_bound(std::begin(kCommands), end, name,
                       [](const Command& c, std::string_view x) { return c.name < x; });
  return it != end && it->name == name ? it : nullptr;
}

const Accent* FindAccent(std::string_view name) {
  for (const Accent& accent : kAccents) {
    if (accent.name == name) return &accent;
  }
  return nullptr;
}

class Decoder {
 public:
  explicit Decoder(std::string_view value) : value_(value) {}

  std::string Run() {
    while (at_ < value_.size()) Step();
    return std::move(out_);
  }

 private:
  void Step() {
    const char c = value_[at_];
    switch (c) {
      case '{':
      case '}':
        ++at_;
        return;
      case '$':
        ++at_;
        math_ = !math_;
        return;
      case '^':
      case '_':
        ++at_;
        if (!math_) out_.push_back(c);  // in math, the marks of super- and subscripts
        return;
      case '~':
        ++at_;
        out_.push_back(' ');
        return;
      case '-':
        Dashes();
        return;
      case '`':
      case '\'':
        Quotes(c);
        return;
      case '\\':
        CommandAt();
        return;
      default:
        Plain();
    }
  }

  // Characters up to the next one that is markup, copied as they are.
  void Plain() {
    const std::size_t end = kMarkup.FirstIn(value_, at_ + 1);
    out_.append(value_.substr(at_, end - at_));
    at_ = end;
  }

  void Dashes() {
    std::size_t n = 0;
    while (at_ < value_.size() && value_[at_] == '-') ++at_, ++n;
    // An en dash is a hyphen in ASCII, an em dash two.
    out_.append(n == 2 ? 1 : n == 3 ? 2 : n, '-');
  }

  void Quotes(char c) {
    ++at_;
    if (at_ < value_.size() && value_[at_] == c) {
      ++at_;
      out_ += '"';
    } else {
      out_ += '\'';
    }
  }

  // The name of the command whose backslash is at at_ - 1: its letters, or one other character.
  std::string_view NameAt(std::size_t at) const {
    std::size_t end = at;
    while (end < value_.size() && IsLetter(value_[end])) ++end;
    if (end == at) ++end;
    return value_.substr(at, end - at);
  }

  void CommandAt() {
    ++at_;  // the backslash
    if (at_ >= value_.size()) return;
    const std::string_view name = NameAt(at_);
    at_ += name.size();
    if (const Accent* accent = FindAccent(name)) {
      Accented(accent->mark);
      return;
    }
    if (IsLetter(name.front())) {
      while (at_ < value_.size() && value_[at_] == ' ') ++at_;  // the blank that ends a name
      if (const Command* command = FindCommand(name)) out_.append(command->text);
      return;
    }
    for (const auto& [symbol, text] : kSymbolCommands) {
      if (symbol == name.front()) {
        out_.append(text);
        return;
      }
    }
  }

  // The argument of an accent command (a braced group, one letter or a command), then the marks
  // of the accent and of those that take the argument with it (\"\'e). The marks of a run of
  // accents, and the groups of accents within accents, count only so deep: past that the marks
  // are left out, so that no text decodes on a stack or in a time that grows with its depth.
  void Accented(char32_t mark) {
    std::u32string marks(1, mark);  // the outermost first
    for (;;) {
      while (at_ < value_.size() && value_[at_] == ' ') ++at_;
      if (at_ + 1 >= value_.size() || value_[at_] != '\\') break;
      const std::string_view name = NameAt(at_ + 1);
      const Accent* inner = FindAccent(name);
      if (inner == nullptr) break;
      at_ += 1 + name.size();
      if (marks.size() < kMostAccentMarks) marks.push_back(inner->mark);
    }
    if (at_ >= value_.size()) return;
    if (value_[at_] == '{') {
      if (nesting_ >= kMostAccentMarks) return;  // the group is read as plain braces
      int depth = 0;
      const std::size_t start = at_;
      do {
        depth += value_[at_] == '{' ? 1 : value_[at_] == '}' ? -1 : 0;
        ++at_;
      } while (at_ < value_.size() && depth > 0);
      Decoder argument(value_.substr(start, at_ - start));
      argument.math_ = math_;
      argument.nesting_ = nesting_ + 1;
      out_ += argument.Run();
    } else if (value_[at_] == '\\') {
      CommandAt();  // not an accent: those were taken above
    } else {
      std::size_t next = at_;
      char32_t ignored = 0;
      DecodeUtf8(value_, &next, &ignored);
      out_.append(value_.substr(at_, next - at_));
      at_ = next;
    }
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) AppendUtf8(*it, out_);
  }

  std::string_view value_;
  std::size_t at_ = 0;
  std::string out_;
  bool math_ = false;
  std::size_t nesting_ = 0;  // of the braced accent arguments this decoder reads
};

// What EncodeLatex writes for an ASCII character that is markup; nullptr for the others.
const char* EscapeOf(char c) {
  switch (c) {
    case '\\':
      return "\\textbackslash{}";
    case '{':
      return "\\{";
    case '}':
      return "\\}";
    case '$':
      return "\\$";
    case '&':
      return "\\&";
    case '%':
      return "\\%";
    case '#':
      return "\\#";
    case '_':
      return "\\_";
    case '~':
      return "\\textasciitilde{}";
    case '^':
      return "\\textasciicircum{}";
    case '`':
      return "\\textasciigrave{}";
    default:
      return nullptr;
  }
}

}  // namespace

std::string DecodeLatex(std::string_view value) {
  if (kMarkup.FirstIn(value, 0) == value.size()) return std::string(value);
  return Decoder(value).Run();
}

std::string EncodeLatex(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t at = 0;
  while (at < text.size()) {
    // Plain characters up to the next one that may need its escape.
    const std::size_t next = kMarkupOrDoubled.FirstIn(text, at);
    out.append(text.substr(at, next - at));
    if (next == text.size()) break;
    const char c = text[next];
    if (const char* escape = EscapeOf(c)) {
      out += escape;
    } else {
      out.push_back(c);
      // A second hyphen or quote after one would make a dash or a double quotation mark.
      if (next + 1 < text.size() && text[next + 1] == c) out += "{}";
    }
    at = next + 1;
  }
  return out;
}

}  // namespace velmorandet
