// Turns UTF-8 text into the ASCII that a bank holds: Greek letters become their names
// ("α-helix" -> "alpha-helix"), everything else goes through ICU's Any-Latin and Latin-ASCII
// transliterations ("Müller" -> "Muller"). A character that has no ASCII form becomes '?' and is
// counted. Control characters (tabs included) become blanks. Pure ASCII text passes through
// without touching ICU, and the ICU transliterators are only built when first needed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velmorandet {

class AsciiTransliterator {
 public:
  AsciiTransliterator();
  ~AsciiTransliterator();
  AsciiTransliterator(const AsciiTransliterator&) = delete;
  AsciiTransliterator& operator=(const AsciiTransliterator&) = delete;

  // The ASCII form of text (bytes 32..126 only). *unmapped grows by the number of characters
  // written as '?' (invalid UTF-8 counts as such a character).
  std::string ToAscii(std::string_view text, int* unmapped);

 private:
  struct Icu;
  std::unique_ptr<Icu> icu_;
  bool icu_failed_ = false;
};

}  // namespace velmorandet
