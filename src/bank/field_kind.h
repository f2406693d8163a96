// Field kinds: the numeric code of a bank field and the names of its family of files.
#pragma once

#include <string>

namespace velmorandet {

inline constexpr int kAbstracts = 0;
inline constexpr int kIndexNames = 10;
inline constexpr int kTitles = 11;
inline constexpr int kCcField = 12;
inline constexpr int kJournalReferences = 13;
inline constexpr int kAuthors = 20;
inline constexpr int kKeywords = 21;
inline constexpr int kJournalDictionary = 100;
inline constexpr int kJournalDictionaryAsDictionary = 101;
inline constexpr int kFieldKindCount = 50;  // FieldPresence covers codes 0..49

// The file-name prefix of a kind ("ab", "ind", "ti_rt", "cc", "so_rl", "au_ra", "kw", "joudic"),
// or "" for a kind without a file family.
std::string FieldPrefix(int kind);
// "ab0.ban", "ind0.ban", ...; "unknown0.ban" for codes without a family.
std::string ReferenceTableName(int kind);
std::string ValueListFileName(int kind);   // au_ra1.ban, kw1.ban; "" otherwise
std::string DictionaryIndexName(int kind); // xx2.ban, joudic2.ban; "" for 0 and unknown kinds
std::string TextFileName(int kind);        // xx.ban, ab.ban, joudic.ban
std::string ReverseIndexName(int kind);    // 0xx.rev for 10..13, 20, 21; "" otherwise
std::string ReverseListName(int kind);     // 1xx.rev
bool HasReverseFiles(int kind);            // 10, 11, 12, 13, 20, 21
bool IsMultiValued(int kind);              // 20, 21

inline constexpr const char* kJournalIndexFile = "joudic2.ban";
inline constexpr const char* kJournalTextFile = "joudic.ban";
inline constexpr const char* kBankProbeFile = "JOUDIC.BAN";
inline constexpr const char* kBankMapFile = "bank1.map";

}  // namespace velmorandet
