#include "bank/bank_open_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "bank/bank_map.h"
#include "bank/field_tables.h"
#include "bank/file_bytes.h"
#include "bank/int32_records.h"
#include "bank/mapped_file.h"

namespace velmorandet {
namespace {

std::string Number(std::int64_t n) { return std::to_string(n); }

// While it lives, the pages of a mapped file (its first `bytes`, all of it by default) are read
// one at a time where they are touched: a first touch of a cold mapping otherwise reads around
// it, as far as the device's read-ahead (megabytes on some disks).
class ReadAlone {
 public:
  explicit ReadAlone(const MappedFile& file, std::size_t bytes = SIZE_MAX)
      : start_(const_cast<std::uint8_t*>(FileBytes::Of(&file).data())),
        bytes_(std::min<std::size_t>(bytes, file.size())) {
    hinted_ = start_ != nullptr && bytes_ > 0 && madvise(start_, bytes_, MADV_RANDOM) == 0;
  }
  ~ReadAlone() {
    if (hinted_) madvise(start_, bytes_, MADV_NORMAL);
  }
  ReadAlone(const ReadAlone&) = delete;
  ReadAlone& operator=(const ReadAlone&) = delete;

 private:
  void* start_;
  std::size_t bytes_;
  bool hinted_ = false;
};

// The header of a mapped file, read alone.
std::int32_t HeaderOf(const MappedFile& file) {
  const long page = sysconf(_SC_PAGESIZE);
  const ReadAlone read_alone(file, page > 0 ? static_cast<std::size_t>(page) : 0);
  std::uint8_t header[4] = {};
  return file.Read(0, sizeof header, header) ? DecodeWord(header) : 0;
}

}  // namespace

std::string FormatProblem(const BankProblem& problem) {
  if (problem.place.empty()) return problem.file + ": " + problem.message;
  return problem.file + ": " + problem.place + ": " + problem.message;
}

std::int32_t RecordFileView::Int32(std::int64_t n) const {
  return DecodeWord(FileBytes::Of(file).data() + Offset(n));
}

std::string RecordFileView::Outside(std::int64_t n) const {
  return Number(n) + " is outside " + name + " (EndRecord " + Number(end_record) + ")";
}

RecordFileView BankFileRules::View(const std::string& name, int record_size) {
  RecordFileView view;
  view.name = name;
  view.record_size = record_size;
  view.file = bank_.File(name);
  if (view.file == nullptr) {
    if (bank_.ListedButUnreadable(name)) {
      report_(name, "", "cannot be read (only a readable regular file is a bank file)");
    }
    return view;
  }
  const std::uint64_t size = view.file->size();
  const std::uint64_t records = size / static_cast<std::uint64_t>(record_size);
  if (size < static_cast<std::uint64_t>(record_size)) {
    report_(name, "",
            "no header: the file holds " + Number(static_cast<std::int64_t>(size)) + " bytes");
    return view;
  }
  view.end_record = HeaderOf(*view.file);
  view.usable_end = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      view.end_record, 0,
      static_cast<std::int64_t>(std::min<std::uint64_t>(records + 1, INT32_MAX))));
  if (size % static_cast<std::uint64_t>(record_size) != 0) {
    report_(name, "",
            "size " + Number(static_cast<std::int64_t>(size)) + " bytes is not a whole number of " +
                Number(record_size) + "-byte records");
  }
  const auto last_record = static_cast<std::int64_t>(records);
  if (view.end_record < 2) {
    report_(name, "", "EndRecord " + Number(view.end_record) + " is below 2");
  } else if (view.end_record - 1 > last_record) {
    report_(name, "",
            "EndRecord " + Number(view.end_record) +
                " is past the end of the file (it holds records 1 to " + Number(last_record) + ")");
  } else if (view.end_record - 1 < last_record) {
    report_(name, "",
            "records " + Number(view.end_record) + " to " + Number(last_record) +
                " lie past the EndRecord " + Number(view.end_record));
  }
  return view;
}

RecordFileView BankFileRules::Required(const std::string& name, int record_size,
                                       const std::string& needed_by) {
  RecordFileView view = View(name, record_size);
  if (!view.present()) report_(name, "", "missing (" + needed_by + " needs it)");
  return view;
}

void BankFileRules::FindReferenceBound() {
  reference_bound_ = ReadReferenceBound(bank_);
  for (const FieldKind kind : {kJournalReferences, kIndexNames}) {
    if (!ReferenceTableBound(bank_, kind)) continue;
    bound_source_ = ReferenceTableName(kind);
    return;
  }
}

std::int32_t BankFileRules::ReferenceLimit(const RecordFileView& table) const {
  return bound_source_.empty() ? table.usable_end : reference_bound_;
}

void BankFileRules::CheckTableBound(const RecordFileView& table) {
  if (bound_source_.empty() || table.end_record == reference_bound_ ||
      table.name == bound_source_) {
    return;
  }
  report_(table.name, "",
          "EndRecord " + Number(table.end_record) + " differs from the bank's ReferenceBound " +
              Number(reference_bound_) + " (the EndRecord of " + bound_source_ + ")");
}

std::pair<RecordFileView, RecordFileView> BankFileRules::ReverseFiles(FieldKind kind,
                                                                      const RecordFileView& index) {
  RecordFileView reverse_index = View(ReverseIndexName(kind), kTableRecordBytes);
  RecordFileView reverse_list = View(ReverseListName(kind), kTableRecordBytes);
  if (!reverse_index.present() && !reverse_list.present()) return {};  // a bank without them
  if (!reverse_index.present() || !reverse_list.present()) {
    const RecordFileView& missing = reverse_index.present() ? reverse_list : reverse_index;
    const RecordFileView& there = reverse_index.present() ? reverse_index : reverse_list;
    report_(missing.name, "", "missing, while " + there.name + " is there");
    return {};
  }
  if (reverse_index.end_record != index.end_record) {
    report_(reverse_index.name, "",
            "EndRecord " + Number(reverse_index.end_record) + " differs from the EndRecord " +
                Number(index.end_record) + " of " + index.name + " (one run per object)");
  }
  return {reverse_index, reverse_list};
}

bool BankFileRules::CheckBankMapSize() {
  const MappedFile* map = bank_.File(kBankMapFile);
  if (map == nullptr) return false;  // the program runs without a map
  const int pages = MapPageCountFor(reference_bound_);
  const std::uint64_t expected = static_cast<std::uint64_t>(pages) * kMapPageBytes;
  if (map->size() != expected) {
    report_(kBankMapFile, "",
            "size " + Number(static_cast<std::int64_t>(map->size())) + " bytes; ReferenceBound " +
                Number(reference_bound_) + " needs " + Number(pages) + " pages of " +
                Number(kMapPageBytes) + " bytes (" + Number(static_cast<std::int64_t>(expected)) +
                " bytes)");
  }
  return true;
}

std::unique_ptr<MotifIndex> BankFileRules::MotifIndexOf(const RecordFileView& table,
                                                        const RecordFileView& text) {
  const MappedFile* file = bank_.File(kMotifIndexFile);
  if (file == nullptr) {
    if (bank_.ListedButUnreadable(kMotifIndexFile)) {
      report_(kMotifIndexFile, "", "cannot be read (only a readable regular file is a bank file)");
    }
    return nullptr;
  }
  if (!table.present() || !text.present()) {
    report_(kMotifIndexFile, "", "a motif index, but no abstracts (ab0.ban, ab.ban) to index");
    return nullptr;
  }
  // The header and the directory are read, at the file's two ends: each alone, without the
  // read-ahead that would fetch megabytes of a cold file around it.
  const ReadAlone read_alone(*file);
  const std::span<const std::uint8_t> bytes = FileBytes::Of(file);
  std::unique_ptr<MotifIndex> index = MotifIndex::Open(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      table.end_record, text.file->size());
  if (index == nullptr) {
    report_(kMotifIndexFile, "",
            "not a motif index of these abstracts (another format, or made for another ab0.ban "
            "EndRecord or ab.ban size)");
    return nullptr;
  }
  if (const std::optional<MotifIndexDamage> damage = index->StructureDamage()) {
    report_(kMotifIndexFile, "byte " + Number(static_cast<std::int64_t>(damage->byte)),
            damage->what);
    return nullptr;
  }
  return index;
}

long CheckBankStructure(const Bank& bank, const std::function<void(const BankProblem&)>& report) {
  long problems = 0;
  BankFileRules rules(bank, [&](const std::string& file, std::string place, std::string message) {
    ++problems;
    report({file, std::move(place), std::move(message)});
  });
  rules.View(kJournalTextFile, kTextRecordBytes);
  rules.FindReferenceBound();
  rules.Required(kJournalIndexFile, kTableRecordBytes, "the journal dictionary");
  const RecordFileView abstracts = rules.View(ReferenceTableName(kAbstracts), kTableRecordBytes);
  RecordFileView abstract_text;
  if (abstracts.present()) {
    rules.CheckTableBound(abstracts);
    abstract_text = rules.Required(TextFileName(kAbstracts), kTextRecordBytes, abstracts.name);
  }
  rules.MotifIndexOf(abstracts, abstract_text);
  for (const FieldKind kind : kFieldsOfReferences) {
    const RecordFileView table = rules.View(ReferenceTableName(kind), kTableRecordBytes);
    if (!table.present()) continue;
    rules.CheckTableBound(table);
    const RecordFileView text = rules.Required(TextFileName(kind), kTextRecordBytes, table.name);
    const RecordFileView index =
        rules.Required(DictionaryIndexName(kind), kTableRecordBytes, table.name);
    if (IsMultiValued(kind)) rules.Required(ValueListFileName(kind), kTableRecordBytes, table.name);
    if (text.present() && index.present()) rules.ReverseFiles(kind, index);
  }
  rules.CheckBankMapSize();
  return problems;
}

}  // namespace velmorandet
