#include "bank/field_kind.h"

#include <string_view>

#include "bank/joined_text.h"

namespace velmorandet {

std::string FieldPrefix(FieldKind kind) {
  switch (kind) {
    case kAbstracts:
      return "ab";
    case kIndexNames:
      return "ind";
    case kTitles:
      return "ti_rt";
    case kCcField:
      return "cc";
    case kJournalReferences:
      return "so_rl";
    case kAuthors:
      return "au_ra";
    case kKeywords:
      return "kw";
    case kJournalDictionary:
    case kJournalDictionaryAsDictionary:
      return "joudic";
    default:
      return "";
  }
}

bool HasReverseFiles(FieldKind kind) {
  return (kind >= kIndexNames && kind <= kJournalReferences) || IsMultiValued(kind);
}

bool IsMultiValued(FieldKind kind) { return kind == kAuthors || kind == kKeywords; }

bool HasDictionary(FieldKind kind) {
  return HasReverseFiles(kind) || kind == kJournalDictionaryAsDictionary;
}

std::string ReferenceTableName(FieldKind kind) {
  if (kind == kAbstracts || HasReverseFiles(kind)) return Joined(FieldPrefix(kind), "0.ban");
  return "unknown0.ban";
}

std::string ValueListFileName(FieldKind kind) {
  return IsMultiValued(kind) ? Joined(FieldPrefix(kind), "1.ban") : "";
}

std::string DictionaryIndexName(FieldKind kind) {
  if (kind == kAbstracts) return "";
  const std::string prefix = FieldPrefix(kind);
  return prefix.empty() ? "" : Joined(prefix, "2.ban");
}

std::string TextFileName(FieldKind kind) {
  const std::string prefix = FieldPrefix(kind);
  return prefix.empty() ? "" : Joined(prefix, ".ban");
}

std::string ReverseIndexName(FieldKind kind) {
  return HasReverseFiles(kind) ? Joined("0", FieldPrefix(kind), ".rev") : "";
}

std::string ReverseListName(FieldKind kind) {
  return HasReverseFiles(kind) ? Joined("1", FieldPrefix(kind), ".rev") : "";
}

}  // namespace velmorandet
