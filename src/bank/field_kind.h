// Field kinds: the numeric code of a bank field and the names of its family of files.
#pragma once

#include <cstdint>
#include <string>

namespace velmorandet {

// The numeric code of a bank field and its family of files. Codes without a family (the other
// values below kFieldKindCount that FieldPresence covers) are valid values too.
enum FieldKind : int {
  kAbstracts = 0,
  kIndexNames = 10,
  kTitles = 11,
  kCcField = 12,
  kJournalReferences = 13,
  kAuthors = 20,
  kKeywords = 21,
  kJournalDictionary = 100,
  kJournalDictionaryAsDictionary = 101,
};
inline constexpr int kFieldKindCount = 50;  // FieldPresence covers codes 0..49

// The numbers the bank files hold: a reference's record number in every reference table, a
// dictionary object's record number in its dictionary index (and in the reverse files), and the
// record at which a coded text starts in a text file (0: no value).
using ReferenceNumber = std::int32_t;
using ObjectNumber = std::int32_t;
using TextPointer = std::int32_t;

// The kind of a numeric field code (any int: codes without a family are kinds without files).
constexpr FieldKind FieldKindOf(int code) { return static_cast<FieldKind>(code); }

// The file-name prefix of a kind ("ab", "ind", "ti_rt", "cc", "so_rl", "au_ra", "kw", "joudic"),
// or "" for a kind without a file family.
std::string FieldPrefix(FieldKind kind);
// "ab0.ban", "ind0.ban", ...; "unknown0.ban" for codes without a family.
std::string ReferenceTableName(FieldKind kind);
std::string ValueListFileName(FieldKind kind);   // au_ra1.ban, kw1.ban; "" otherwise
std::string DictionaryIndexName(FieldKind kind); // xx2.ban, joudic2.ban; "" for 0 and unknown kinds
std::string TextFileName(FieldKind kind);        // xx.ban, ab.ban, joudic.ban
std::string ReverseIndexName(FieldKind kind);    // 0xx.rev for 10..13, 20, 21; "" otherwise
std::string ReverseListName(FieldKind kind);     // 1xx.rev
bool HasReverseFiles(FieldKind kind);            // 10, 11, 12, 13, 20, 21
bool IsMultiValued(FieldKind kind);              // 20, 21
bool HasDictionary(FieldKind kind);              // 10..13, 20, 21, 101 (the journal dictionary)

inline constexpr const char* kJournalIndexFile = "joudic2.ban";
inline constexpr const char* kJournalTextFile = "joudic.ban";
inline constexpr const char* kBankProbeFile = "JOUDIC.BAN";
inline constexpr const char* kBankMapFile = "bank1.map";

}  // namespace velmorandet
