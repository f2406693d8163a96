// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/field_kind.h"
namespace velmorandet {
std::string FieldPrefix(int) { return ""; }
std::string ReferenceTableName(int) { return "unknown0.ban"; }
std::string ValueListFileName(int) { return ""; }
std::string DictionaryIndexName(int) { return ""; }
std::string TextFileName(int) { return ""; }
std::string ReverseIndexName(int) { return ""; }
std::string ReverseListName(int) { return ""; }
bool HasReverseFiles(int) { return false; }
bool IsMultiValued(int kind) { return kind == 20 || kind == 21; }
}  // namespace velmorandet
