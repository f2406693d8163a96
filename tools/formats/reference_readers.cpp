#include "formats/reference_readers.h"

#include "formats/author_names.h"

namespace velmorandet {

bool ReadReferenceRecords(ReferenceFormat format, ReaderContext& context, std::string* error) {
  switch (format) {
    case ReferenceFormat::kLines:
      return ReadLineFormatRecords(context, error);
    case ReferenceFormat::kBibtex:
      return ReadBibtexRecords(context, error);
    case ReferenceFormat::kRis:
      return ReadRisRecords(context, error);
    case ReferenceFormat::kMedline:
      return ReadMedlineRecords(context, error);
    case ReferenceFormat::kPubmedXml:
      return ReadPubmedXmlRecords(context, error);
  }
  return false;
}

bool OfferRecord(ImportedRecord&& record, long line, ReaderContext& context) {
  record.ref.line = static_cast<int>(line);
  const std::string fault = RecordFault(record, context.limits);
  if (fault.empty()) return context.sink.Take(std::move(record));
  return context.sink.Skip(context.input.name() + ":" + std::to_string(line) + ": " + fault);
}

std::string AuthorOfSurnameFirst(std::string_view text, RecordTexts& texts) {
  const std::string ascii = texts.Text(text);
  PersonName name;
  if (!SplitSurnameFirst(ascii, &name)) return ascii;
  return BankAuthorText(name);
}

}  // namespace velmorandet
