#include "mkbank/bank_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "bank/bank.h"
#include "bank/bank_file_writer.h"
#include "bank/bank_map.h"
#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "bank/motif_index.h"
#include "bank/text_coder.h"
#include "base/ascii_fold.h"
#include "mkbank/bank_directory.h"
#include "mkbank/dictionary_order.h"
#include "mkbank/field_store.h"
#include "mkbank/index_names.h"
#include "mkbank/progress_bar.h"
#include "mkbank/worker_thread.h"

namespace velmorandet {
namespace {

constexpr int kRecordSize = 4;
constexpr int kTextRecordSize = 8;
constexpr std::size_t kAbstractBatchBytes = std::size_t{4} << 20;
constexpr std::size_t kMaxReferences =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 2);
constexpr FieldKind kDictionaryFields[] = {kIndexNames, kTitles, kCcField, kJournalReferences,
                                           kAuthors, kKeywords};

const char* FieldLabel(FieldKind kind) {
  switch (kind) {
    case kAbstracts: return "abstract";
    case kIndexNames: return "index name";
    case kTitles: return "title";
    case kCcField: return "cc field";
    case kJournalReferences: return "journal reference";
    case kAuthors: return "author";
    case kKeywords: return "keyword";
    default: return "value";
  }
}

std::string CutMessage(std::size_t i, FieldKind kind, std::size_t code_bytes) {
  return "reference " + std::to_string(i + 2) + ": " + FieldLabel(kind) + " cut to " +
         std::to_string(code_bytes) + " code bytes";
}

// Runs work(slice) for slices 0 .. slices-1, on worker threads besides the calling one.
template <typename Work>
void RunSlices(unsigned slices, const Work& work) {
  std::vector<WorkerThread> workers;
  for (unsigned s = 1; s < slices; ++s) {
    workers.emplace_back([&work, s] { work(s); });
  }
  work(0);
  for (WorkerThread& worker : workers) worker.join();
}

// What one field's writing adds to the summary, merged in field order.
struct FieldSummary {
  int objects = 0;
  int escaped_journal_references = 0;
  std::uint64_t bytes = 0;
};

// Abstracts on their way into ab.ban: a batch is coded on several threads and appended to the
// text file by a thread of its own while the next batch is filled.
struct AbstractBatch {
  std::vector<std::uint32_t> refs;  // reference indexes
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  std::vector<std::string> codes;
  std::vector<std::int64_t> records;
  std::vector<std::string> cut_texts;
};

}  // namespace

class BankBuilder::Writer {
 public:
  explicit Writer(const BuildOptions& options)
      : options_(options), progress_(options.progress), threads_(WorkerThreads(options.threads)) {
    for (const FieldKind kind : {kAbstracts, kIndexNames, kTitles, kCcField, kJournalReferences,
                                 kAuthors, kKeywords}) {
      coders_.emplace(kind, WordCoder(kind));
    }
  }

  // Threads still running belong to a build that failed: they are waited for, and what they
  // failed with goes with it.
  ~Writer() {
    abstract_thread_.Wait();
    index_thread_.Wait();
  }

  bool Begin(const std::string& dir, std::string* error) {
    if (dir.empty()) {
      *error = "no bank directory given";
      return false;
    }
    BankTarget target;
    if (!CheckBankTarget(dir, options_.force, options_.inputs, &target, error) ||
        !temporary_.Create(target, error)) {
      return false;
    }
    dir_ = temporary_.path();
    for (auto& store : stores_) store = std::make_unique<FieldStore>(dir_);
    return true;
  }

  bool Add(SourceReference&& ref, std::string* error) {
    if (count_ == kMaxReferences) {
      *error = "too many references for 32-bit reference numbers";
      return false;
    }
    const std::size_t i = count_++;
    if (!CheckTexts(ref, i, error)) return false;
    if (ref.id.empty()) {
      generated_.emplace_back(static_cast<std::uint32_t>(i), IndexNameBase(ref));
    } else {
      given_ids_.Add(ref.id);
    }
    AddValue(kIndexNames, i, ref.id);
    AddValue(kTitles, i, ref.title);
    AddValue(kCcField, i, ref.cc);
    AddJournalReference(i, ref.journal);
    for (const std::string& author : ref.authors) AddValue(kAuthors, i, author);
    for (const std::string& keyword : ref.keywords) AddValue(kKeywords, i, keyword);
    for (const FieldKind kind : {kAuthors, kKeywords}) first_[Slot(kind)].push_back(occurrences_[Slot(kind)]);
    abstract_records_.push_back(0);
    if (!KeepValuesWithinBound(error)) return false;
    if (Wanted(kAbstracts) && !ref.abstract.empty()) return AddAbstract(i, std::move(ref.abstract), error);
    return true;
  }

  bool Finish(BuildSummary* summary, std::string* error) {
    summary_ = summary;
    if (!FinishAbstracts(error)) return false;
    NameReferencesWithoutId();
    if (!WriteJournalDictionary(error)) return false;
    AddLongJournalReferences();
    std::vector<FieldKind> kinds;
    for (const FieldKind kind : kDictionaryFields) {
      if (!Wanted(kind)) continue;
      const auto& cuts = cut_texts_[Slot(kind)];
      summary_->cut_texts.insert(summary_->cut_texts.end(), cuts.begin(), cuts.end());
      if (stores_[Slot(kind)]->values() == 0 && kind != kIndexNames && kind != kJournalReferences) {
        continue;
      }
      kinds.push_back(kind);
    }
    summary_->cut_texts.insert(summary_->cut_texts.end(), abstract_cuts_.begin(),
                               abstract_cuts_.end());
    if (!WriteDictionaryFields(kinds, error)) return false;
    if (options_.bank_map && !WriteBankMap(error)) return false;
    progress_.Done();
    summary_->references = static_cast<int>(count_);
    return temporary_.MoveIntoPlace(error);
  }

 private:
  static std::size_t Slot(FieldKind kind) {
    return static_cast<std::size_t>(std::find(std::begin(kDictionaryFields),
                                              std::end(kDictionaryFields), kind) -
                                    std::begin(kDictionaryFields));
  }

  bool Wanted(FieldKind kind) const { return options_.omit_fields.count(kind) == 0; }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The value's number among its field's values: the reference's index in a field of one value
  // per reference, else the next number.
  ValueHolder HolderOf(FieldKind kind, std::size_t i) {
    const auto reference = static_cast<std::uint32_t>(i);
    if (!IsMultiValued(kind)) return {reference, reference};
    return {occurrences_[Slot(kind)]++, reference};
  }

  void AddValue(FieldKind kind, std::size_t i, std::string_view value) {
    if (!Wanted(kind) || value.empty()) return;
    stores_[Slot(kind)]->Add(Fitted(kind, i, value), HolderOf(kind, i));
  }

  // A journal reference whose code might pass the 16-bit length waits for the journal
  // dictionary, on which its code depends; every other is stored at once. Its journal name joins
  // the journal dictionary.
  void AddJournalReference(std::size_t i, std::string_view value) {
    if (!Wanted(kJournalReferences) || value.empty()) return;
    const std::string_view name = JournalNameOf(value);
    if (!name.empty()) journal_names_.emplace(name);
    if (value.size() + 2 > kMaxCodeLength) {
      long_journal_references_.emplace_back(static_cast<std::uint32_t>(i), std::string(value));
      return;
    }
    stores_[Slot(kJournalReferences)]->Add(value, HolderOf(kJournalReferences, i));
  }

  void AddLongJournalReferences() {
    for (const auto& [i, value] : long_journal_references_) {
      stores_[Slot(kJournalReferences)]->Add(Fitted(kJournalReferences, i, value),
                                            HolderOf(kJournalReferences, i));
    }
    long_journal_references_.clear();
  }

  // value, cut where its code would pass the 16-bit length (and said so).
  std::string_view Fitted(FieldKind kind, std::size_t i, std::string_view value) {
    // Every code byte stands for at least one character, except the escape's three bytes,
    // which stand for a name of at least one: texts this short always fit.
    if (value.size() + 2 <= kMaxCodeLength) return value;
    std::string code;
    const std::size_t kept = Encode(kind, value, code);
    if (kept == value.size()) return value;
    cut_texts_[Slot(kind)].push_back(CutMessage(i, kind, code.size()));
    return value.substr(0, kept);
  }

  // Writes the largest field's kept values out as a run while those of all fields pass the bound.
  bool KeepValuesWithinBound(std::string* error) {
    const auto kept = [this] {
      std::size_t bytes = 0;
      for (const auto& store : stores_) bytes += store->KeptBytes();
      return bytes;
    };
    while (kept() > options_.kept_values_bytes) {
      FieldStore* largest = stores_[0].get();
      for (const auto& store : stores_) {
        if (store->KeptBytes() > largest->KeptBytes()) largest = store.get();
      }
      if (largest->KeptBytes() == 0) break;
      if (!largest->Spill(error)) return false;
    }
    return true;
  }

  // Every text of the reference must be storable in the bank's code.
  static bool CheckTexts(const SourceReference& ref, std::size_t i, std::string* error) {
    const std::pair<FieldKind, const std::string*> texts[] = {
        {kIndexNames, &ref.id},        {kTitles, &ref.title}, {kJournalReferences, &ref.journal},
        {kAbstracts, &ref.abstract}, {kCcField, &ref.cc}};
    FieldKind bad = kAbstracts;
    bool storable = true;
    for (const auto& [kind, text] : texts) {
      if (storable && !StorableText(*text)) {
        storable = false;
        bad = kind;
      }
    }
    for (const std::string& author : ref.authors) {
      if (storable && !StorableText(author)) {
        storable = false;
        bad = kAuthors;
      }
    }
    for (const std::string& keyword : ref.keywords) {
      if (storable && !StorableText(keyword)) {
        storable = false;
        bad = kKeywords;
      }
    }
    if (storable) return true;
    *error = "reference " + std::to_string(i + 2) + ": the " + FieldLabel(bad) +
             " holds a byte that a bank cannot store (only 1..126 and 254)";
    return false;
  }

  // References without an ID get one from their author and year, unique among all the IDs given.
  void NameReferencesWithoutId() {
    if (!Wanted(kIndexNames) || generated_.empty()) return;
    given_ids_.Seal();
    IndexNameAllocator allocator(
        [this](const std::string& name) { return given_ids_.Contains(name); });
    for (const auto& [i, base] : generated_) {
      stores_[Slot(kIndexNames)]->Add(allocator.Allocate(base), HolderOf(kIndexNames, i));
    }
    generated_.clear();
  }

  // The code of text into code (emptied first); returns how much of text it holds.
  std::size_t Encode(FieldKind kind, std::string_view text, std::string& code) const {
    code.clear();
    const WordCoder& coder = coders_.at(kind);
    if (kind == kJournalReferences) {
      const std::string_view name = JournalNameOf(text);
      const auto it = name.empty() ? journal_records_.end() : journal_records_.find(name);
      if (it != journal_records_.end() && it->second <= kMaxJournalRecord) {
        code.push_back(static_cast<char>(kJournalEscapeCode));
        code.push_back(static_cast<char>((it->second >> 8) & 0xff));
        code.push_back(static_cast<char>(it->second & 0xff));
        return name.size() +
               coder.Append(text.substr(name.size()), code, kMaxCodeLength - code.size());
      }
    }
    return coder.Append(text, code, kMaxCodeLength);
  }

  static bool Finish(RecordFile& file, std::uint64_t* bytes, std::string* error) {
    const bool done = file.Finish(error);
    if (done) *bytes += file.bytes();
    return done;
  }

  bool AddAbstract(std::size_t i, std::string&& text, std::string* error) {
    if (!abstract_text_) {
      abstract_text_ = std::make_unique<RecordFile>(kTextRecordSize);
      if (!abstract_text_->Create(Path(TextFileName(kAbstracts)), error)) return false;
      if (options_.motif_index) {
        motif_index_ = std::make_unique<MotifIndexWriter>();
        if (!motif_file_.Create(Path(kMotifIndexFile), error)) return false;
        motif_file_.Put(std::string(kMotifHeaderBytes, '\0').data(), kMotifHeaderBytes);
      }
    }
    batch_.bytes += text.size();
    batch_.refs.push_back(static_cast<std::uint32_t>(i));
    batch_.texts.push_back(std::move(text));
    if (batch_.bytes >= kAbstractBatchBytes) SubmitAbstracts();
    return true;
  }

  // Hands the filled batch to the abstract thread (after the one before it is written).
  void SubmitAbstracts() {
    WaitForAbstracts();
    if (batch_.texts.empty()) return;
    in_flight_ = std::make_unique<AbstractBatch>(std::move(batch_));
    batch_ = AbstractBatch();
    if (threads_ > 1) {
      abstract_thread_ = WorkerThread([this] { CodeAndWrite(*in_flight_); });
    } else {
      CodeAndWrite(*in_flight_);
      TakeWrittenAbstracts();
    }
  }

  void WaitForAbstracts() {
    if (!abstract_thread_.joinable()) return;
    abstract_thread_.join();
    TakeWrittenAbstracts();
  }

  void TakeWrittenAbstracts() {
    const AbstractBatch& done = *in_flight_;
    for (std::size_t j = 0; j < done.refs.size(); ++j) {
      abstract_records_[done.refs[j]] = static_cast<std::int32_t>(done.records[j]);
    }
    abstract_cuts_.insert(abstract_cuts_.end(), done.cut_texts.begin(), done.cut_texts.end());
    abstracts_ += static_cast<int>(done.refs.size());
    in_flight_.reset();
  }

  void CodeAndWrite(AbstractBatch& batch) {
    const std::size_t n = batch.texts.size();
    batch.codes.resize(n);
    std::vector<std::size_t> kept(n);
    const unsigned slices = static_cast<unsigned>(std::min<std::size_t>(threads_, n));
    RunSlices(slices, [&](unsigned s) {
      for (std::size_t j = n * s / slices; j < n * (s + 1) / slices; ++j) {
        kept[j] = Encode(kAbstracts, batch.texts[j], batch.codes[j]);
      }
    });
    batch.records.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      batch.records[j] = abstract_text_->AppendCodedText(batch.codes[j]);
      if (kept[j] < batch.texts[j].size()) {
        batch.cut_texts.push_back(CutMessage(batch.refs[j], kAbstracts, batch.codes[j].size()));
        batch.texts[j].resize(kept[j]);
      }
    }
    IndexAbstracts(batch);
  }

  // Hands the batch's texts, as stored, to the motif index, which takes them on a thread of its
  // own (after the batch before).
  void IndexAbstracts(AbstractBatch& batch) {
    if (!motif_index_) return;
    WaitForIndex();
    auto texts = std::make_shared<std::vector<std::string>>(std::move(batch.texts));
    auto refs = std::make_shared<std::vector<std::uint32_t>>(batch.refs);
    const auto index = [this, texts, refs] {
      for (std::size_t j = 0; j < refs->size(); ++j) {
        motif_index_->Add(static_cast<ReferenceNumber>((*refs)[j] + 2), (*texts)[j]);
      }
      const std::string segments = motif_index_->TakeSegments();
      motif_file_.Put(segments.data(), segments.size());
    };
    if (threads_ > 1) {
      index_thread_ = WorkerThread(index);
    } else {
      index();
    }
  }

  void WaitForIndex() {
    if (index_thread_.joinable()) index_thread_.join();
  }

  // The end of abmotif.ban, and its header.
  bool FinishMotifIndex(std::string* error) {
    WaitForIndex();
    if (!motif_index_) return true;
    const std::string rest =
        motif_index_->Finish(static_cast<ReferenceNumber>(count_ + 2), abstract_text_->bytes());
    motif_file_.Put(rest.data(), rest.size());
    const std::string header = motif_index_->Header();
    motif_file_.PutAt(0, header.data(), header.size());
    const std::uint64_t bytes = motif_file_.size();
    if (!motif_file_.Close(error)) return false;
    summary_->bytes += bytes;
    return true;
  }

  // ab.ban holds the abstracts in reference order; ab0.ban points to each.
  bool FinishAbstracts(std::string* error) {
    SubmitAbstracts();
    WaitForAbstracts();
    summary_->abstracts = abstracts_;
    if (!abstract_text_) return true;
    RecordFile table(kRecordSize);
    if (!table.Create(Path(ReferenceTableName(kAbstracts)), error)) return false;
    for (const std::int32_t record : abstract_records_) table.AppendInt32(record);
    return Finish(*abstract_text_, &summary_->bytes, error) &&
           Finish(table, &summary_->bytes, error) && FinishMotifIndex(error);
  }

  // joudic.ban holds the journal names in dictionary order; joudic2.ban is their index.
  bool WriteJournalDictionary(std::string* error) {
    const std::vector<std::string_view> names(journal_names_.begin(), journal_names_.end());
    const Dictionary dictionary = MakeDictionary(names);
    RecordFile text(kTextRecordSize);
    RecordFile index(kRecordSize);
    if (!text.Create(Path(kJournalTextFile), error)) return false;
    if (!index.Create(Path(kJournalIndexFile), error)) return false;
    journal_records_.reserve(dictionary.texts.size());
    for (const std::string_view name : dictionary.texts) {
      const std::int64_t record = text.AppendName(name);
      journal_records_.emplace(name, record);
      index.AppendInt32(static_cast<std::int32_t>(record));
    }
    summary_->journal_names = static_cast<int>(dictionary.texts.size());
    return Finish(text, &summary_->bytes, error) && Finish(index, &summary_->bytes, error);
  }

  // The files of one dictionary field, all made by the thread that handles signals, before the
  // field's worker fills them.
  struct FieldFiles {
    RecordFile text{kTextRecordSize};
    RecordFile index{kRecordSize};
    RecordFile table{kRecordSize};
    RecordFile value_list{kRecordSize};
    RecordFile reverse_index{kRecordSize};
    RecordFile reverse_list{kRecordSize};
  };

  bool CreateFieldFiles(FieldKind kind, FieldFiles& files, std::string* error) const {
    return files.text.Create(Path(TextFileName(kind)), error) &&
           files.index.Create(Path(DictionaryIndexName(kind)), error) &&
           files.table.Create(Path(ReferenceTableName(kind)), error) &&
           (!IsMultiValued(kind) || files.value_list.Create(Path(ValueListFileName(kind)), error)) &&
           (!options_.reverse_files ||
            (files.reverse_index.Create(Path(ReverseIndexName(kind)), error) &&
             files.reverse_list.Create(Path(ReverseListName(kind)), error)));
  }

  // Writes the fields side by side, one worker each; the first failure in field order is kept.
  bool WriteDictionaryFields(const std::vector<FieldKind>& kinds, std::string* error) {
    std::vector<FieldFiles> files(kinds.size());
    for (std::size_t f = 0; f < kinds.size(); ++f) {
      if (!CreateFieldFiles(kinds[f], files[f], error)) return false;
    }
    std::vector<FieldSummary> parts(kinds.size());
    std::vector<std::string> errors(kinds.size());
    std::vector<char> written(kinds.size(), 0);
    progress_.Show("writing fields", 0);
    const auto write_field = [&](unsigned f) {
      written[f] = WriteDictionaryField(kinds[f], files[f], &parts[f], &errors[f]);
    };
    if (threads_ > 1) {
      RunSlices(static_cast<unsigned>(kinds.size()), write_field);
    } else {
      for (unsigned f = 0; f < kinds.size(); ++f) write_field(f);
    }
    for (std::size_t f = 0; f < kinds.size(); ++f) {
      if (!written[f]) {
        *error = errors[f];
        return false;
      }
      summary_->dictionaries.emplace_back(kinds[f], parts[f].objects);
      summary_->escaped_journal_references += parts[f].escaped_journal_references;
      summary_->bytes += parts[f].bytes;
    }
    return true;
  }

  // One field's files: its distinct values in dictionary order from its store, each coded into
  // the text file and listed in the dictionary index, its holders noted for the reverse files;
  // then the reference table (and value lists) from the TextPointer of every value.
  bool WriteDictionaryField(FieldKind kind, FieldFiles& files, FieldSummary* part,
                            std::string* error) {
    const std::size_t slot = Slot(kind);
    std::vector<std::int32_t> pointers(IsMultiValued(kind) ? occurrences_[slot] : count_, 0);
    std::uint64_t reverse_records = 0;  // records of the reverse list so far
    std::string code;
    const auto write_object = [&](std::string_view text, std::span<const ValueHolder> holders) {
      Encode(kind, text, code);
      const auto pointer = static_cast<std::int32_t>(files.text.AppendCodedText(code));
      files.index.AppendInt32(pointer);
      ++part->objects;
      if (kind == kJournalReferences && !code.empty() &&
          static_cast<std::uint8_t>(code[0]) == kJournalEscapeCode) {
        part->escaped_journal_references += static_cast<int>(holders.size());
      }
      for (const ValueHolder& holder : holders) pointers[holder.occurrence] = pointer;
      if (options_.reverse_files) WriteReverseRun(holders, files, &reverse_records);
      return true;
    };
    if (!stores_[slot]->ForEachValue(write_object, error)) return false;
    if (!Finish(files.text, &part->bytes, error) || !Finish(files.index, &part->bytes, error)) {
      return false;
    }
    if (options_.reverse_files && (!Finish(files.reverse_index, &part->bytes, error) ||
                                   !Finish(files.reverse_list, &part->bytes, error))) {
      return false;
    }
    return WriteReferenceTable(kind, pointers, files, part, error);
  }

  // The object's run in 1xx.rev (its references ascending, each once, and a 0) and where it
  // starts in 0xx.rev.
  static void WriteReverseRun(std::span<const ValueHolder> holders, FieldFiles& files,
                              std::uint64_t* records) {
    files.reverse_index.AppendInt32(static_cast<std::int32_t>(std::min<std::uint64_t>(
        *records + 2, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))));
    std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
    for (const ValueHolder& holder : holders) {
      if (holder.reference == last) continue;  // a reference that lists the value twice
      last = holder.reference;
      files.reverse_list.AppendInt32(static_cast<std::int32_t>(holder.reference + 2));
      ++*records;
    }
    files.reverse_list.AppendInt32(0);
    ++*records;
  }

  // xx0.ban and, for authors and keywords, the value-list file.
  bool WriteReferenceTable(FieldKind kind, const std::vector<std::int32_t>& pointers,
                           FieldFiles& files, FieldSummary* part, std::string* error) const {
    RecordFile& table = files.table;
    if (!IsMultiValued(kind)) {
      for (std::size_t i = 0; i < count_; ++i) table.AppendInt32(pointers[i]);
      return Finish(table, &part->bytes, error);
    }
    RecordFile& value_list = files.value_list;
    const std::vector<std::uint32_t>& first = first_[Slot(kind)];
    for (std::size_t i = 0; i < count_; ++i) {
      if (first[i] == first[i + 1]) {
        table.AppendInt32(0);
        continue;
      }
      table.AppendInt32(static_cast<std::int32_t>(value_list.next_record()));
      for (std::uint32_t v = first[i]; v < first[i + 1]; ++v) value_list.AppendInt32(pointers[v]);
      value_list.AppendInt32(0);
    }
    return Finish(value_list, &part->bytes, error) && Finish(table, &part->bytes, error);
  }

  // bank1.map, its cells made by the storage layer's rule from the files just written.
  bool WriteBankMap(std::string* error) {
    std::string open_error;
    const std::unique_ptr<Bank> bank = Bank::Open(dir_ + "/", &open_error);
    if (bank == nullptr) {
      *error = dir_ + ": the bank just written cannot be opened: " + open_error;
      return false;
    }
    // The ReferenceBound that start-up reads: so_rl0.ban's EndRecord, else ind0.ban's, else 2.
    const bool bounded = Wanted(kJournalReferences) || Wanted(kIndexNames);
    const auto reference_bound = static_cast<std::int32_t>(bounded ? count_ + 2 : 2);
    BufferedFile map;
    if (!map.Create(Path(kBankMapFile), error)) return false;
    {
      const BankMapCells cells(*bank, reference_bound);
      std::vector<std::uint8_t> page(kMapPageBytes);
      const int pages = MapPageCountFor(reference_bound);
      for (int p = 0; p < pages; ++p) {
        cells.FillPage(page, p);
        map.Put(page.data(), page.size());
        progress_.Show("bank map", static_cast<double>(p + 1) / pages);
      }
    }
    const std::uint64_t bytes = map.size();
    if (!map.Close(error)) return false;
    summary_->bytes += bytes;
    return true;
  }

  const BuildOptions& options_;
  ProgressBar progress_;
  const unsigned threads_;
  TemporaryBankDirectory temporary_;
  std::string dir_;
  BuildSummary* summary_ = nullptr;
  std::unordered_map<FieldKind, WordCoder> coders_;

  // What the references added so far hold: the values of each dictionary field (by Slot), and
  // for authors and keywords the number of values before each reference.
  std::size_t count_ = 0;
  std::array<std::unique_ptr<FieldStore>, std::size(kDictionaryFields)> stores_;
  std::array<std::uint32_t, std::size(kDictionaryFields)> occurrences_{};
  std::array<std::vector<std::uint32_t>, std::size(kDictionaryFields)> first_{
      {{0}, {0}, {0}, {0}, {0}, {0}}};
  std::array<std::vector<std::string>, std::size(kDictionaryFields)> cut_texts_;
  std::unordered_set<std::string> journal_names_;
  std::vector<std::pair<std::uint32_t, std::string>> long_journal_references_;
  CompactNameSet given_ids_;
  std::vector<std::pair<std::uint32_t, std::string>> generated_;  // (reference, name base)
  std::unordered_map<std::string_view, std::int64_t> journal_records_;

  // The abstracts: the batch being filled, the one being written, and what was written.
  std::unique_ptr<RecordFile> abstract_text_;
  AbstractBatch batch_;
  std::unique_ptr<AbstractBatch> in_flight_;
  WorkerThread abstract_thread_;
  std::vector<std::int32_t> abstract_records_;
  std::vector<std::string> abstract_cuts_;
  int abstracts_ = 0;

  // The motif index, fed the abstracts batch by batch on its own thread.
  std::unique_ptr<MotifIndexWriter> motif_index_;
  BufferedFile motif_file_;
  WorkerThread index_thread_;
};

BankBuilder::BankBuilder(const BuildOptions& options)
    : options_(options), writer_(std::make_unique<Writer>(options_)) {}

BankBuilder::~BankBuilder() = default;

bool BankBuilder::Begin(const std::string& dir, std::string* error) {
  return writer_->Begin(dir, error);
}

bool BankBuilder::Add(SourceReference&& ref, std::string* error) {
  return writer_->Add(std::move(ref), error);
}

bool BankBuilder::Finish(BuildSummary* summary, std::string* error) {
  *summary = BuildSummary();
  return writer_->Finish(summary, error);
}

bool WriteBank(const std::vector<SourceReference>& refs, const std::string& dir,
               const BuildOptions& options, std::string* error) {
  BuildSummary summary;
  return WriteBank(refs, dir, options, &summary, error);
}

bool WriteBank(const std::vector<SourceReference>& refs, const std::string& dir,
               const BuildOptions& options, BuildSummary* summary, std::string* error) {
  *summary = BuildSummary();
  if (refs.size() > kMaxReferences) {
    *error = "too many references for 32-bit reference numbers";
    return false;
  }
  BankBuilder builder(options);
  if (!builder.Begin(dir, error)) return false;
  for (const SourceReference& ref : refs) {
    if (!builder.Add(SourceReference(ref), error)) return false;
  }
  return builder.Finish(summary, error);
}

}  // namespace velmorandet
