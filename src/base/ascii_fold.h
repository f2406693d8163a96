// The letter-case rule of every context comparison: the letters a to z equal their upper-case
// forms; every other byte (digits, punctuation, bytes from 128 on) compares exactly. The
// dictionary order folds the same letters, so a bank's own rule is case-blind for them.
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

constexpr char FoldLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

constexpr bool SameLetter(char a, char b) { return FoldLetter(a) == FoldLetter(b); }

// text with a to z folded, written into folded (reused: no allocation once it has grown).
inline void FoldInto(std::string_view text, std::string& folded) {
  folded.resize(text.size());
  char* out = folded.data();
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = FoldLetter(text[i]);
}

inline std::string Folded(std::string_view text) {
  std::string folded;
  FoldInto(text, folded);
  return folded;
}

}  // namespace velmorandet
