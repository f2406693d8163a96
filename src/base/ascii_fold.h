// The letter-case rule of the whole system: the letters a to z equal their upper-case forms, and
// every other byte (digits, punctuation, bytes from 128 on) is left as it is. The dictionary order
// folds these letters, so the builder's sort, the dictionary search, the typed contexts (turned
// to upper case before a search) and every context comparison fold through these functions and
// agree by construction. File names of a bank are matched with the lower-case form.
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

// a..z to A..Z; any other byte unchanged.
constexpr char FoldLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr unsigned char FoldByte(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}
// A..Z to a..z; any other byte unchanged.
constexpr char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr bool SameLetter(char a, char b) { return FoldLetter(a) == FoldLetter(b); }

// text with a to z folded, written into folded (reused: no allocation once it has grown).
inline void FoldInto(std::string_view text, std::string& folded) {
  folded.resize(text.size());
  char* out = folded.data();
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = FoldLetter(text[i]);
}

inline void ToUpperAscii(std::string& text) {
  for (char& c : text) c = FoldLetter(c);
}

inline std::string UpperAscii(std::string_view text) {
  std::string folded;
  FoldInto(text, folded);
  return folded;
}

inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerLetter(c);
  return lower;
}

}  // namespace velmorandet
