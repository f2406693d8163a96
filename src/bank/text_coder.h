// The stored-text code as the builder writes it: each text is coded with its field's word table,
// taking at every position the longest table entry that matches there (a byte that starts no
// entry stands for itself), and a journal reference that starts with a name of the journal
// dictionary is stored as the escape byte, the name's 16-bit big-endian record number in
// joudic.ban and the coded rest.
//
// Journal names are derived from journal references as the text before the first word that
// starts with a digit, or with "(" and a digit: "FEBS Lett. 246:39-43(1989)" gives "FEBS Lett.",
// "Infect. Immun. 77 (4), 1532-1542 (2009)" gives "Infect. Immun." and
// "Acta Neurochir (Wien) 153:1625-31(2011)" gives "Acta Neurochir (Wien)". A reference without
// such a word, or whose name would be empty or longer than kMaxJournalNameLength, has no name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/field_kind.h"

namespace velmorandet {

inline constexpr std::uint8_t kJournalEscapeCode = 255;
inline constexpr std::size_t kMaxCodeLength = 65535;  // L is 16 bits
inline constexpr std::size_t kMaxJournalNameLength = 200;
inline constexpr std::int32_t kMaxJournalRecord = 65535;  // what the escape's pointer can name

// True when every byte of text can be stored: 1..126, and 254 (which stands for itself).
bool StorableText(std::string_view text);

class WordCoder {
 public:
  explicit WordCoder(FieldKind kind);
  // Appends the code of text to code, stopping before the code bytes appended would pass
  // max_code. Returns how many bytes of text were coded (text.size() unless it stopped early).
  std::size_t Append(std::string_view text, std::string& code, std::size_t max_code) const;

 private:
  // A table entry as a candidate at a place of a text: its bytes (padded with zeros) and length.
  struct Candidate {
    std::array<char, 16> bytes{};
    std::uint8_t length = 0;
    std::uint8_t code = 0;
  };
  // By first byte << 8 | second byte (0 past the text's end).
  static std::size_t PrefixAt(std::string_view text, std::size_t at);
  // False when no entry can start at text[at]. Most places inside words are such.
  bool MayStartEntry(std::string_view text, std::size_t at) const {
    return may_start_[PrefixAt(text, at)] != 0;
  }
  // The longest entry (the first of the table among equal ones) that matches at text[at], or
  // null when none does.
  const Candidate* LongestAt(std::string_view text, std::size_t at) const;

  // The candidates of each prefix, longest first: candidates_[starts_[p] .. starts_[p + 1]).
  std::vector<Candidate> candidates_;
  std::vector<std::uint16_t> starts_;
  std::vector<std::uint8_t> may_start_;  // by prefix: 1 where some entry may start
};

std::string_view JournalNameOf(std::string_view journal_reference);

}  // namespace velmorandet
