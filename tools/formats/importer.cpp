#include "formats/importer.h"

#include <malloc.h>

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "formats/duplicate_keys.h"
#include "formats/line_format_reader.h"
#include "formats/record_spool.h"
#include "formats/reference_readers.h"
#include "mkbank/index_names.h"
#include "mkbank/worker_thread.h"

namespace velmorandet {
namespace {

constexpr std::size_t kFormatHeadBytes = 64 * 1024;

// The fields a kept record lacks, which a later duplicate fills.
enum Missing : std::uint16_t {
  kNoTitle = 1 << 0,
  kNoAuthors = 1 << 1,
  kNoJournal = 1 << 2,
  kNoKeywords = 1 << 3,
  kNoAbstract = 1 << 4,
  kNoName = 1 << 5,
  kNoPmid = 1 << 6,
  kNoDoi = 1 << 7,
  kNoYear = 1 << 8,
  kNoNote = 1 << 9,
};

// A key's fingerprint: 96 bits of two hashes, so that two keys that differ share one by a chance
// too small to count.
struct Fingerprint {
  std::uint64_t high = 0;
  std::uint32_t low = 0;
};

Fingerprint FingerprintOf(std::string_view key) {
  std::uint64_t fnv = 0xcbf29ce484222325ULL;
  for (const char c : key) fnv = (fnv ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  fnv ^= fnv >> 29;
  fnv *= 0xbf58476d1ce4e5b9ULL;
  return {std::hash<std::string_view>()(key), static_cast<std::uint32_t>(fnv >> 32)};
}

struct FingerprintedKey {
  Fingerprint fingerprint;
  std::string reason;
};

// The keys under which a record counts as a duplicate, with the note's reason.
std::vector<FingerprintedKey> DuplicateKeysOf(const ImportedRecord& record) {
  std::vector<FingerprintedKey> keys;
  for (DuplicateKey& key : DuplicateKeys(record.ref, record.pmid, record.doi, record.year)) {
    keys.push_back({FingerprintOf(key.key), std::move(key.reason)});
  }
  return keys;
}

// Which record first had each key: open addressing over the fingerprints.
class DuplicateIndex {
 public:
  // The record that holds fingerprint, or -1.
  long Find(const Fingerprint& fingerprint) const {
    if (slots_.empty()) return -1;
    for (std::size_t at = Start(fingerprint);; at = (at + 1) & Mask()) {
      const Slot& slot = slots_[at];
      if (slot.holder == 0) return -1;
      if (slot.Holds(fingerprint)) return static_cast<long>(slot.holder - 1);
    }
  }

  // Gives fingerprint to holder, unless a record holds it already.
  void Insert(const Fingerprint& fingerprint, std::uint32_t holder) {
    if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
    std::size_t at = Start(fingerprint);
    while (slots_[at].holder != 0) {
      if (slots_[at].Holds(fingerprint)) return;
      at = (at + 1) & Mask();
    }
    slots_[at] = {fingerprint.high, fingerprint.low, holder + 1};
    ++used_;
  }

 private:
  // 16 bytes: the fingerprint's two parts and the holder side by side.
  struct Slot {
    std::uint64_t high = 0;
    std::uint32_t low = 0;
    std::uint32_t holder = 0;  // the record + 1; 0: free

    bool Holds(const Fingerprint& f) const { return high == f.high && low == f.low; }
  };

  std::size_t Mask() const { return slots_.size() - 1; }
  std::size_t Start(const Fingerprint& f) const {
    return static_cast<std::size_t>(f.high) & Mask();
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, old.size() * 2), Slot());
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.holder != 0) Insert({slot.high, slot.low}, slot.holder - 1);
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

std::uint16_t MissingOf(const ImportedRecord& record) {
  const SourceReference& ref = record.ref;
  std::uint16_t missing = 0;
  const std::pair<bool, Missing> fields[] = {
      {ref.title.empty(), kNoTitle},       {ref.authors.empty(), kNoAuthors},
      {ref.journal.empty(), kNoJournal},   {ref.keywords.empty(), kNoKeywords},
      {ref.abstract.empty(), kNoAbstract}, {ref.id.empty() && record.key.empty(), kNoName},
      {record.pmid.empty(), kNoPmid},      {record.doi.empty(), kNoDoi},
      {record.year.empty(), kNoYear},      {record.note.empty(), kNoNote}};
  for (const auto& [absent, bit] : fields) {
    if (absent) missing |= bit;
  }
  return missing;
}

// Moves into *fill the fields that missing names and other has; clears their bits.
void TakeMissing(ImportedRecord& other, std::uint16_t* missing, ImportedRecord* fill) {
  SourceReference& from = other.ref;
  SourceReference& to = fill->ref;
  const auto take = [&](Missing bit, bool present, auto move) {
    if ((*missing & bit) != 0 && present) {
      move();
      *missing &= static_cast<std::uint16_t>(~bit);
    }
  };
  take(kNoTitle, !from.title.empty(), [&] { to.title = std::move(from.title); });
  take(kNoAuthors, !from.authors.empty(), [&] { to.authors = std::move(from.authors); });
  take(kNoJournal, !from.journal.empty(), [&] { to.journal = std::move(from.journal); });
  take(kNoKeywords, !from.keywords.empty(), [&] { to.keywords = std::move(from.keywords); });
  take(kNoAbstract, !from.abstract.empty(), [&] { to.abstract = std::move(from.abstract); });
  take(kNoName, !from.id.empty() || !other.key.empty(), [&] {
    to.id = std::move(from.id);
    fill->key = std::move(other.key);
  });
  take(kNoPmid, !other.pmid.empty(), [&] { fill->pmid = std::move(other.pmid); });
  take(kNoDoi, !other.doi.empty(), [&] { fill->doi = std::move(other.doi); });
  take(kNoYear, !other.year.empty(), [&] { fill->year = std::move(other.year); });
  take(kNoNote, !other.note.empty(), [&] { fill->note = std::move(other.note); });
}

// Fills the empty fields of record from fill.
void ApplyFill(const ImportedRecord& fill, ImportedRecord* record) {
  SourceReference& ref = record->ref;
  const auto fill_text = [](std::string& text, const std::string& from) {
    if (text.empty()) text = from;
  };
  fill_text(ref.title, fill.ref.title);
  fill_text(ref.journal, fill.ref.journal);
  fill_text(ref.abstract, fill.ref.abstract);
  fill_text(ref.id, fill.ref.id);
  fill_text(record->key, fill.key);
  fill_text(record->pmid, fill.pmid);
  fill_text(record->doi, fill.doi);
  fill_text(record->year, fill.year);
  fill_text(record->note, fill.note);
  if (ref.authors.empty()) ref.authors = fill.ref.authors;
  if (ref.keywords.empty()) ref.keywords = fill.ref.keywords;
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

// "PMID n; DOI d; note" of the identifiers there are.
std::string IdentifierText(const ImportedRecord& record) {
  std::string cc;
  const auto add = [&cc](std::string_view label, const std::string& text) {
    if (text.empty()) return;
    if (!cc.empty()) cc += "; ";
    cc += label;
    cc += text;
  };
  add("PMID ", record.pmid);
  add("DOI ", record.doi);
  add("", record.note);
  return cc;
}

struct Place {
  std::uint32_t file = 0;
  std::int32_t line = 0;
};

}  // namespace

class Importer::State : public RecordSink {
 public:
  State(ImportOptions options, ImportReport& report)
      : options_(std::move(options)), report_(report), texts_(&report.counts) {}

  bool BeginFile(const std::string& name) {
    if (!spool_open_ && !spool_.Open(&report_.error)) return false;
    spool_open_ = true;
    files_.push_back(name);
    records_in_file_ = 0;
    skipped_in_file_ = 0;
    return true;
  }

  bool Read(ReferenceFormat format, InputSource& input) {
    ReaderContext context{input, options_.limits, *this, texts_, WorkerThreads(options_.threads)};
    std::string error;
    if (ReadReferenceRecords(format, context, &error)) return true;
    if (!error.empty()) report_.error = error;
    return false;
  }

  int records_in_file() const { return records_in_file_; }
  int skipped_in_file() const { return skipped_in_file_; }

  bool Take(ImportedRecord&& record) override {
    ++report_.read;
    ++records_in_file_;
    const std::vector<FingerprintedKey> keys = DuplicateKeysOf(record);
    for (const FingerprintedKey& key : keys) {
      if (const long holder = index_.Find(key.fingerprint); holder >= 0) {
        return Merge(static_cast<std::uint32_t>(holder), std::move(record), key.reason);
      }
    }
    const auto k = static_cast<std::uint32_t>(places_.size());
    if (!Stands(record.ref.id, record.ref.line)) return false;
    if (record.id_cut) ++report_.cut_keys;
    std::uint64_t offset = 0;
    if (!spool_.Write(record, &offset, &report_.error)) return false;
    places_.push_back({static_cast<std::uint32_t>(files_.size() - 1), record.ref.line});
    missing_.push_back(MissingOf(record));
    offsets_.push_back(offset);
    for (const FingerprintedKey& key : keys) index_.Insert(key.fingerprint, k);
    return true;
  }

  bool Skip(const std::string& message) override {
    if (!options_.skip_bad) {
      report_.error = message;
      return false;
    }
    ++report_.skipped;
    ++skipped_in_file_;
    Say(message + " (record skipped)");
    return true;
  }

  void Warn(const std::string& message) override { Say(message); }

  bool Finish(const ImportedReferenceSink& take) {
    // What the readers freed (on their threads, in arenas of their own) goes back to the system
    // before the bank's build takes memory of its own.
    malloc_trim(0);
    if (!spool_.Rewind(&report_.error)) return false;
    IndexNameAllocator names([this](const std::string& name) { return standing_.Contains(name); });
    ImportedRecord record;
    for (std::uint32_t k = 0; k < places_.size(); ++k) {
      if (!spool_.Read(&record, &report_.error)) {
        if (report_.error.empty()) report_.error = "temporary file: records missing";
        return false;
      }
      if (const auto fill = fills_.find(k); fill != fills_.end()) ApplyFill(fill->second, &record);
      Name(k, record, names);
      SourceReference& ref = record.ref;
      if (!record.from_lines || ref.cc.empty()) ref.cc = IdentifierText(record);
      if (ref.title.empty()) ++report_.without_title;
      if (ref.authors.empty()) ++report_.without_authors;
      if (!take(std::move(ref), PlaceText(k), &report_.error)) return false;
      record = ImportedRecord();
    }
    return true;
  }

 private:
  void Say(const std::string& message) {
    if (options_.message) options_.message(message);
  }

  std::string PlaceText(std::uint32_t k) const {
    return files_[places_[k].file] + ":" + std::to_string(places_[k].line);
  }

  std::string PlaceOfReading(int line) const { return files_.back() + ":" + std::to_string(line); }

  // Reserves a line-format ID; false (the error set) when a kept reference has it already.
  bool Stands(const std::string& id, int line) {
    if (id.empty() || standing_.Insert(id)) return true;
    report_.error = PlaceOfReading(line) + ": duplicate ID " + id;
    return false;
  }

  bool Merge(std::uint32_t k, ImportedRecord&& other, const std::string& reason) {
    ++report_.merged;
    Say(PlaceOfReading(other.ref.line) + ": merged into " + PlaceText(k) + " (" + reason + ")");
    std::uint16_t& missing = missing_[k];
    if ((missing & kNoName) != 0 && !Stands(other.ref.id, other.ref.line)) return false;
    const std::uint16_t before = missing;
    ImportedRecord taken;
    TakeMissing(other, &missing, &taken);
    if (missing == before) return true;
    ImportedRecord& fill = fills_[k];
    ApplyFill(taken, &fill);
    // Identifiers the record now has lead to it too.
    ImportedRecord merged;
    if (!spool_.ReadAt(offsets_[k], &merged, &report_.error)) return false;
    ApplyFill(fill, &merged);
    for (const FingerprintedKey& key : DuplicateKeysOf(merged)) {
      index_.Insert(key.fingerprint, k);
    }
    return true;
  }

  // The reference's index name: a line-format ID as it is, else the one its key or PMID asks
  // for, made unique; none (the builder makes one) when it has neither.
  void Name(std::uint32_t k, ImportedRecord& record, IndexNameAllocator& names) {
    SourceReference& ref = record.ref;
    if (!ref.id.empty()) return;
    bool cut = false;
    std::string wanted = NameOfKey(record.key, &cut);
    if (cut) ++report_.cut_keys;
    const bool from_key = !wanted.empty();
    const std::string pm_name = "PM" + record.pmid;
    if (!from_key && !record.pmid.empty() && pm_name.size() <= kIndexNameLength) wanted = pm_name;
    if (wanted.empty()) return;
    ref.id = names.Allocate(wanted);
    if (ref.id == wanted) return;
    ++report_.renamed;
    Say(PlaceText(k) + ": " + (from_key ? "key " + record.key : wanted) + " renamed " + ref.id +
        " (" + wanted + " is taken)");
  }

  ImportOptions options_;
  ImportReport& report_;
  RecordTexts texts_;
  RecordSpool spool_;
  bool spool_open_ = false;
  std::vector<std::string> files_;
  int records_in_file_ = 0;
  int skipped_in_file_ = 0;
  // Per kept record: where it was read, what it lacks, where the spool holds it.
  std::vector<Place> places_;
  std::vector<std::uint16_t> missing_;
  std::vector<std::uint64_t> offsets_;
  std::unordered_map<std::uint32_t, ImportedRecord> fills_;
  DuplicateIndex index_;
  IdSet standing_;  // the line format's IDs of kept references
};

Importer::Importer(ImportOptions options)
    : state_(std::make_unique<State>(std::move(options), report_)) {}
Importer::~Importer() = default;

bool Importer::AddInput(InputSource& input, std::optional<ReferenceFormat> format) {
  if (!format) format = DetectInputFormat(input.name(), input.Head(kFormatHeadBytes));
  if (!format) {
    report_.error = input.name() + ": unknown format (name one with --from FORMAT)";
    return false;
  }
  if (!state_->BeginFile(input.name()) || !state_->Read(*format, input)) return false;
  if (state_->records_in_file() == 0) {
    report_.error = "no references in " + input.name();
    if (state_->skipped_in_file() > 0) {
      report_.error += " (" + std::to_string(state_->skipped_in_file()) + " malformed skipped)";
    }
    return false;
  }
  return true;
}

bool Importer::Finish(const ImportedReferenceSink& take) { return state_->Finish(take); }

std::string ImportSummary(const ImportReport& report) {
  return std::to_string(report.read) + " references read, " + std::to_string(report.merged) +
         " merged, " + std::to_string(report.renamed) + " renamed, " +
         std::to_string(report.skipped) + " skipped, " +
         std::to_string(report.counts.transliterated) + " characters transliterated, " +
         std::to_string(report.counts.dropped) + " dropped, " +
         std::to_string(report.without_title) + " without a title, " +
         std::to_string(report.without_authors) + " without authors";
}

}  // namespace velmorandet
