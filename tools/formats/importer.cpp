#include "formats/importer.h"

#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "formats/bibtex_check.h"
#include "formats/duplicate_keys.h"
#include "formats/field_mapping.h"
#include "formats/pubmed_abstracts.h"
#include "formats/tagged_library.h"
#include "mkbank/index_names.h"
#include "mkbank/reference_parser.h"
#include "mkbank/transliterate.h"

namespace velmorandet {
namespace {

struct ImportedRecord {
  SourceReference ref;
  std::string file_name;
  int record = 0;      // 1-based within its file
  bool lines = false;  // from the line format: never merged, its ID stands
  std::string key, pmid, doi, year;
};

std::string Where(const ImportedRecord& record) {
  return record.file_name + ": record " + std::to_string(record.record);
}

std::vector<DuplicateKey> DuplicateKeysOf(const ImportedRecord& record) {
  return DuplicateKeys(record.ref, record.pmid, record.doi, record.year);
}

void FillMissing(ImportedRecord& kept, const ImportedRecord& other) {
  FillMissingFields(kept.ref, other.ref);
  for (auto [mine, theirs] :
       {std::pair{&kept.key, &other.key}, std::pair{&kept.pmid, &other.pmid},
        std::pair{&kept.doi, &other.doi}, std::pair{&kept.year, &other.year}}) {
    if (mine->empty()) *mine = *theirs;
  }
}

std::string IdentifierText(const ImportedRecord& record) {
  std::string cc;
  if (!record.pmid.empty()) cc = "PMID " + record.pmid;
  if (!record.doi.empty()) cc += (cc.empty() ? "" : "; ") + ("DOI " + record.doi);
  return cc;
}

// The index name a key asks for: upper-case letters and digits, at most kIndexNameLength.
std::string NameOfKey(std::string_view key, bool* cut) {
  std::string name;
  for (const char c : key) {
    if (c >= 'a' && c <= 'z') name.push_back(static_cast<char>(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name.push_back(c);
  }
  *cut = name.size() > kIndexNameLength;
  if (*cut) name.resize(kIndexNameLength);
  return name;
}

// The keys that the RIS text gives on its "ID  - " lines (the library makes up keys otherwise).
std::unordered_set<std::string> RisKeys(std::string_view contents) {
  constexpr std::string_view kIdTag = "ID  - ";
  std::unordered_set<std::string> keys;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) end = contents.size();
    const std::string_view line = contents.substr(start, end - start);
    if (line.substr(0, kIdTag.size()) == kIdTag) {
      keys.insert(NormalizeSpace(line.substr(kIdTag.size())));
    }
    start = end + 1;
  }
  return keys;
}

bool OnlyWhiteSpace(std::string_view text) {
  return NormalizeSpace(text).empty() || text == "\xEF\xBB\xBF";
}

}  // namespace

struct Importer::State {
  std::vector<ImportedRecord> records;
  AsciiTransliterator transliterator;
};

Importer::Importer() : state_(std::make_unique<State>()) {}
Importer::~Importer() = default;

bool Importer::AddInput(const std::string& file_name, std::string_view contents,
                        std::optional<ReferenceFormat> format,
                        const std::function<void(double)>& progress) {
  if (!format) format = DetectInputFormat(file_name, contents);
  if (!format) {
    report_.error = file_name + ": unknown format (name one with --from FORMAT)";
    return false;
  }
  std::vector<ImportedRecord>& records = state_->records;
  if (*format == ReferenceFormat::kLines) {
    std::vector<SourceReference> refs;
    ParseReport parse;
    long lines_total = 1;
    if (progress) {
      for (const char c : contents) lines_total += c == '\n';
      parse.progress = [&](long lines) { progress(lines / static_cast<double>(lines_total)); };
    }
    std::istringstream in{std::string(contents)};
    const bool read = ParseReferences(in, file_name, &refs, &parse);
    report_.dropped += parse.untransliterated;
    report_.cut_keys += parse.cut_ids;
    if (!read) {
      report_.error = parse.error;
      return false;
    }
    for (std::size_t i = 0; i < refs.size(); ++i) {
      ImportedRecord record;
      record.ref = std::move(refs[i]);
      record.file_name = file_name;
      record.record = static_cast<int>(i + 1);
      record.lines = true;
      records.push_back(std::move(record));
    }
    report_.read += static_cast<int>(refs.size());
    return true;
  }
  report_.library_formats = true;
  if (*format == ReferenceFormat::kBibtex) {
    if (const std::string brace = UnbalancedBibtexEntry(contents); !brace.empty()) {
      report_.error = file_name + ":" + brace;
      return false;
    }
  }
  const TaggedRead read = ReadTaggedRecords(contents, *format);
  for (const std::string& warning : read.warnings) {
    report_.notes.push_back(file_name + ": warning: " + warning);
  }
  if (!read.ok) {
    report_.error = file_name + ": " + read.error;
    return false;
  }
  if (read.records.empty() && !OnlyWhiteSpace(contents)) {
    report_.error = file_name + ": no reference found in it as " + ReferenceFormatName(*format) +
                    " (name the format with --from FORMAT)";
    return false;
  }
  std::map<std::string, std::string> labelled;
  if (*format == ReferenceFormat::kPubmedXml) labelled = StructuredPubmedAbstracts(contents);
  std::unordered_set<std::string> ris_keys;
  if (*format == ReferenceFormat::kRis) ris_keys = RisKeys(contents);
  TextCounts counts;
  for (std::size_t i = 0; i < read.records.size(); ++i) {
    const TaggedRecord& tagged = read.records[i];
    const std::string_view refnum = FindTagged(tagged, "REFNUM", 0);
    const bool key_given =
        *format == ReferenceFormat::kBibtex || ris_keys.count(NormalizeSpace(refnum)) != 0;
    MappedReference mapped =
        MapTaggedRecord(tagged, *format, key_given, state_->transliterator, &counts);
    ImportedRecord record;
    record.file_name = file_name;
    record.record = static_cast<int>(i + 1);
    if (const auto it = labelled.find(mapped.pmid); it != labelled.end()) {
      mapped.ref.abstract = state_->transliterator.ToAscii(it->second, &counts.dropped);
    }
    if (mapped.ref.title.empty() && mapped.ref.authors.empty()) {
      report_.error = Where(record) + ": neither a title nor authors";
      return false;
    }
    record.ref = std::move(mapped.ref);
    record.key = std::move(mapped.key);
    record.pmid = std::move(mapped.pmid);
    record.doi = std::move(mapped.doi);
    record.year = std::move(mapped.year);
    records.push_back(std::move(record));
    if (progress) progress(static_cast<double>(i + 1) / read.records.size());
  }
  report_.transliterated += counts.transliterated;
  report_.dropped += counts.dropped;
  report_.read += static_cast<int>(read.records.size());
  return true;
}

bool Importer::Finish(std::vector<SourceReference>* refs, std::vector<std::string>* origins) {
  // Merge duplicates into the first record holding each key.
  std::vector<ImportedRecord> kept;
  std::unordered_map<std::string, std::size_t> holder;
  for (ImportedRecord& record : state_->records) {
    if (!record.lines) {
      const auto keys = DuplicateKeysOf(record);
      std::optional<std::size_t> first;
      std::string reason;
      for (const auto& [key, why] : keys) {
        if (const auto it = holder.find(key); it != holder.end()) {
          first = it->second;
          reason = why;
          break;
        }
      }
      if (first) {
        ImportedRecord& target = kept[*first];
        FillMissing(target, record);
        for (const auto& [key, why] : DuplicateKeysOf(target)) holder.emplace(key, *first);
        report_.notes.push_back(Where(record) + ": merged into " + Where(target) + " (" + reason +
                                ")");
        ++report_.merged;
        continue;
      }
      for (const auto& [key, why] : keys) holder.emplace(key, kept.size());
    }
    kept.push_back(std::move(record));
  }
  // Index names: the line format's IDs, then keys and PMIDs, then made ones.
  IndexNameAllocator names;
  for (const ImportedRecord& record : kept) {
    if (!record.lines || record.ref.id.empty()) continue;
    if (names.Taken(record.ref.id)) {
      report_.error = record.file_name + ":" + std::to_string(record.ref.line) + ": duplicate ID " +
                      record.ref.id;
      return false;
    }
    names.Reserve(record.ref.id);
  }
  for (ImportedRecord& record : kept) {
    if (record.lines) continue;
    bool cut = false;
    std::string wanted = NameOfKey(record.key, &cut);
    if (cut) ++report_.cut_keys;
    const bool from_key = !wanted.empty();
    const std::string pm_name = "PM" + record.pmid;
    if (!from_key && !record.pmid.empty() && pm_name.size() <= kIndexNameLength) wanted = pm_name;
    if (wanted.empty()) continue;
    record.ref.id = names.Allocate(wanted);
    if (record.ref.id != wanted) {
      report_.notes.push_back(Where(record) + ": " + (from_key ? "key " + record.key : wanted) +
                              " renamed " + record.ref.id + " (" + wanted + " is taken)");
      ++report_.renamed;
    }
  }
  refs->clear();
  refs->reserve(kept.size());
  for (ImportedRecord& record : kept) {
    if (record.ref.id.empty()) record.ref.id = names.Allocate(IndexNameBase(record.ref));
    if (!record.lines) record.ref.cc = IdentifierText(record);
    if (record.ref.title.empty()) ++report_.without_title;
    if (record.ref.authors.empty()) ++report_.without_authors;
    if (origins != nullptr) origins->push_back(Where(record));
    refs->push_back(std::move(record.ref));
  }
  return true;
}

std::string ImportSummary(const ImportReport& report) {
  return std::to_string(report.read) + " references read, " + std::to_string(report.merged) +
         " merged, " + std::to_string(report.renamed) + " renamed, " +
         std::to_string(report.transliterated) + " characters transliterated, " +
         std::to_string(report.dropped) + " dropped, " + std::to_string(report.without_title) +
         " without a title, " + std::to_string(report.without_authors) + " without authors";
}

}  // namespace velmorandet
