// MEDLINE (PubMed) text, read as its tagged records (formats/tagged_lines.h).
#include <string_view>

#include "formats/author_names.h"
#include "formats/journal_reference.h"
#include "formats/reference_readers.h"
#include "formats/tagged_lines.h"

namespace velmorandet {
namespace {

constexpr std::string_view kDoiMark = "[doi]";
constexpr std::string_view kOwnIdSource = "VELMORANDET:";

// The value of "10.1000/xyz [doi]", or "".
std::string_view DoiOf(std::string_view value) {
  if (value.size() <= kDoiMark.size() || !value.ends_with(kDoiMark)) return "";
  value.remove_suffix(kDoiMark.size());
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return value;
}

class MedlineMapper : TaggedValues {
 public:
  explicit MedlineMapper(RecordTexts& texts) : TaggedValues(texts) {}

  ImportedRecord Map(TaggedRecord& tagged) {
    ImportedRecord record;
    SourceReference& ref = record.ref;
    JournalParts journal;
    std::string journal_title, book_title;
    KeywordList keywords;
    bool pending_full_name = false;  // a FAU whose AU line is still to come
    for (const TaggedField& field : tagged.fields) {
      const std::string_view tag = field.Tag();
      const std::string_view value = tagged.ValueOf(field);
      if (tag == "FAU") {
        AddAuthor(AuthorOfSurnameFirst(value, texts_), ref);
        pending_full_name = true;
        continue;
      }
      if (tag == "AU") {
        if (!pending_full_name) AddAuthor(BankAuthorText(SplitMedlineShortName(Text(value))), ref);
        pending_full_name = false;
        continue;
      }
      pending_full_name = false;
      if (tag == "PMID") {
        record.pmid = Text(value);
      } else if (tag == "TI") {
        SetOnce(ref.title, value);
      } else if (tag == "BTI") {
        SetOnce(book_title, value);
      } else if (tag == "AB") {
        SetOnce(ref.abstract, value);
      } else if (tag == "CN") {
        AddAuthor(Text(value), ref);
      } else if (tag == "TA") {
        SetOnce(journal.journal, value);
      } else if (tag == "JT") {
        SetOnce(journal_title, value);
      } else if (tag == "VI") {
        SetOnce(journal.volume, value);
      } else if (tag == "PG") {
        SetOnce(journal.pages, value);
      } else if (tag == "DP") {
        if (record.year.empty()) record.year = YearIn(value);
      } else if ((tag == "LID" || tag == "AID") && record.doi.empty()) {
        record.doi = PlainDoi(Text(DoiOf(value)));
      } else if (tag == "MH") {
        keywords.Add(DescriptorName(Text(value)), true);
      } else if (tag == "OT") {
        keywords.Add(Text(value), false);
      } else if (tag == "GN") {
        AddNote(value, record);
      } else if (tag == "OID" && value.starts_with(kOwnIdSource)) {
        record.key = Text(value.substr(kOwnIdSource.size()));
      }
    }
    if (ref.title.empty()) ref.title = std::move(book_title);
    if (journal.journal.empty()) journal.journal = std::move(journal_title);
    journal.year = record.year;
    ref.journal = ComposeJournalReference(journal);
    ref.keywords = keywords.Take();
    return record;
  }

 private:
  void AddNote(std::string_view value, ImportedRecord& record) {
    const std::string note = Text(value);
    if (note.empty()) return;
    if (!record.note.empty()) record.note += "; ";
    record.note += note;
  }

  static void AddAuthor(std::string author, SourceReference& ref) {
    if (!author.empty()) ref.authors.push_back(std::move(author));
  }
};

}  // namespace

bool ReadMedlineRecords(ReaderContext& context, std::string* error) {
  return ReadTaggedFormat<MedlineMapper>(context, TaggedSyntax::kMedline, error);
}

}  // namespace velmorandet
