// RIS, read as its tagged records (formats/tagged_lines.h).
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/ascii_fold.h"
#include "formats/journal_reference.h"
#include "formats/reference_readers.h"
#include "formats/tagged_lines.h"

namespace velmorandet {
namespace {

// The tags of the journal's name, the abbreviations first; a chapter's book (BT) last.
constexpr std::array<std::string_view, 7> kJournalTags = {"JA", "J2", "J1", "JO", "JF", "T2", "BT"};

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NamesPubmed(std::string_view database) {
  const std::string lower = LowerAscii(database);
  return lower.find("pubmed") != std::string::npos || lower.find("medline") != std::string::npos;
}

class RisMapper : TaggedValues {
 public:
  explicit RisMapper(RecordTexts& texts) : TaggedValues(texts) {}

  ImportedRecord Map(TaggedRecord& tagged) {
    ImportedRecord record;
    SourceReference& ref = record.ref;
    std::array<std::string, kJournalTags.size()> journals;
    JournalParts journal;
    std::string first_page, last_page, summary, accession, database;
    std::vector<std::string_view> urls;
    for (const TaggedField& field : tagged.fields) {
      const std::string_view tag = field.Tag();
      const std::string_view value = tagged.ValueOf(field);
      const auto journal_tag = std::find(kJournalTags.begin(), kJournalTags.end(), tag);
      if (journal_tag != kJournalTags.end()) {
        SetOnce(journals[static_cast<std::size_t>(journal_tag - kJournalTags.begin())], value);
      } else if (tag == "TI" || tag == "T1") {
        SetOnce(ref.title, value);
      } else if (tag == "AU" || tag == "A1") {
        if (std::string author = AuthorOfSurnameFirst(value, texts_); !author.empty()) {
          ref.authors.push_back(std::move(author));
        }
      } else if (tag == "VL") {
        SetOnce(journal.volume, value);
      } else if (tag == "SP") {
        SetOnce(first_page, value);
      } else if (tag == "EP") {
        SetOnce(last_page, value);
      } else if (tag == "PY" || tag == "Y1" || tag == "DA") {
        if (record.year.empty()) record.year = YearIn(value);
      } else if (tag == "KW") {
        if (std::string keyword = Text(value); !keyword.empty()) {
          ref.keywords.push_back(std::move(keyword));
        }
      } else if (tag == "AB") {
        SetOnce(ref.abstract, value);
      } else if (tag == "N2") {
        SetOnce(summary, value);
      } else if (tag == "DO") {
        if (record.doi.empty()) record.doi = PlainDoi(Text(value));
      } else if (tag == "AN") {
        SetOnce(accession, value);
      } else if (tag == "DB") {
        SetOnce(database, value);
      } else if (tag == "ID") {
        SetOnce(record.key, value);
      } else if (tag == "N1") {
        SetOnce(record.note, value);
      } else if (tag == "UR") {
        urls.emplace_back(value);
      }
    }
    if (ref.abstract.empty()) ref.abstract = std::move(summary);
    if (IsDigits(accession) && NamesPubmed(database)) record.pmid = accession;
    for (const std::string_view url : urls) TakeIdentifiersOfUrl(url, &record);
    for (std::string& name : journals) {
      if (journal.journal.empty()) journal.journal = std::move(name);
    }
    journal.pages = PageRange(first_page, last_page);
    journal.year = record.year;
    ref.journal = ComposeJournalReference(journal);
    return record;
  }
};

}  // namespace

bool ReadRisRecords(ReaderContext& context, std::string* error) {
  return ReadTaggedFormat<RisMapper>(context, TaggedSyntax::kRis, error);
}

}  // namespace velmorandet
