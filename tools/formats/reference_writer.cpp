#include "formats/reference_writer.h"

#include "formats/field_mapping.h"
#include "formats/tagged_library.h"

namespace velmorandet {

bool WriteReferences(const std::vector<ReferenceTexts>& references, ReferenceFormat format,
                     std::FILE* out, std::vector<std::string>* warnings, std::string* error) {
  if (format == ReferenceFormat::kLines) {
    for (const ReferenceTexts& texts : references) {
      const std::string text = FormatLineReference(texts);
      if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
        *error = "write error";
        return false;
      }
    }
    if (std::fflush(out) != 0) {
      *error = "write error";
      return false;
    }
    return true;
  }
  std::vector<TaggedRecord> records;
  records.reserve(references.size());
  for (const ReferenceTexts& texts : references) records.push_back(TaggedRecordOf(texts));
  std::vector<std::string> messages;
  const bool written = WriteTaggedRecords(records, format, out, &messages, error);
  warnings->insert(warnings->end(), messages.begin(), messages.end());
  return written;
}

}  // namespace velmorandet
