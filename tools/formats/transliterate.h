// Turns UTF-8 text into the ASCII that a bank holds, by one table of characters for every input
// format:
// - every kind of space (no-break, narrow, thin, ideographic, line and paragraph separators)
//   becomes a blank, and so does every control character (tabs included);
// - zero-width and format characters (zero-width space and joiners, direction marks, the soft
//   hyphen, variation selectors, the byte-order mark) and combining marks vanish;
// - symbols take their usual ASCII spelling: "(TM)", "+/-", "x" for the multiplication sign,
//   "u" for the micro sign, "--" for an em dash, "<=" and the like;
// - Greek letters become their names ("alpha-helix"), letters with accents lose them ("Muller"),
//   and the letters that have no accent to lose are spelled out ("ss", "ae", "o", "l", "th");
// - any other character goes through ICU's Latin transliteration; '?' stands only for a
//   character that none of this gives an ASCII form (invalid UTF-8 included).
// The form of each character is looked up once per transliterator and kept. Not for use from
// several threads at once; every thread has its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmorandet {

struct TextCounts {
  int transliterated = 0;  // non-ASCII characters given an ASCII form (or removed)
  int dropped = 0;         // characters without one, written as '?'
};

class AsciiTransliterator {
 public:
  AsciiTransliterator();
  ~AsciiTransliterator();
  AsciiTransliterator(const AsciiTransliterator&) = delete;
  AsciiTransliterator& operator=(const AsciiTransliterator&) = delete;

  // The ASCII form of text (bytes 32..126 only), counted into *counts.
  std::string ToAscii(std::string_view text, TextCounts* counts);
  // The same, appended to *out.
  void AppendAscii(std::string_view text, std::string* out, TextCounts* counts);

 private:
  struct Icu;
  // The ASCII form of code point c; false when it has none.
  bool FormOf(char32_t c, std::string* form);
  bool IcuFormOf(char32_t c, std::string* form);

  std::unordered_map<char32_t, std::string> known_;  // forms found; "\x7F" for none
  std::unique_ptr<Icu> icu_;
  bool icu_failed_ = false;
};

}  // namespace velmorandet
