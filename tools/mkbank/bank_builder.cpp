#include "mkbank/bank_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "bank/bank.h"
#include "bank/bank_file_writer.h"
#include "bank/bank_map.h"
#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "bank/motif_index.h"
#include "bank/text_coder.h"
#include "base/ascii_fold.h"
#include "mkbank/bank_directory.h"
#include "mkbank/index_names.h"
#include "mkbank/progress_bar.h"
#include "mkbank/worker_thread.h"

namespace velmorandet {
namespace {

constexpr int kRecordSize = 4;
constexpr int kTextRecordSize = 8;
constexpr std::size_t kArenaBlockBytes = std::size_t{4} << 20;
constexpr std::size_t kAbstractBatchBytes = std::size_t{4} << 20;
constexpr std::size_t kMaxReferences =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 2);
constexpr FieldKind kDictionaryFields[] = {kIndexNames, kTitles, kCcField, kJournalReferences,
                                           kAuthors, kKeywords};

// Texts kept until the bank is written: appended into large blocks that never move, so the views
// handed out stay valid as long as the arena.
class TextArena {
 public:
  std::string_view Add(std::string_view text) {
    if (text.empty()) return {};
    if (blocks_.empty() || block_size_ - used_ < text.size()) {
      block_size_ = std::max(kArenaBlockBytes, text.size());
      blocks_.push_back(std::make_unique<char[]>(block_size_));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_size_ = 0;
  std::size_t used_ = 0;
};

// The values of one field over all references: refs[i] holds values[first[i] .. first[i+1]-1].
struct FieldValues {
  std::vector<std::string_view> values;
  std::vector<std::uint32_t> first{0};
  std::uint32_t CountOf(std::size_t i) const { return first[i + 1] - first[i]; }
  void Add(std::string_view value) {
    if (!value.empty()) values.push_back(value);
  }
  void EndReference() { first.push_back(static_cast<std::uint32_t>(values.size())); }
};

// The distinct values of a field in dictionary order, and the object of every value.
struct Dictionary {
  std::vector<std::string_view> texts;    // object k (ObjectNumber k + 2)
  std::vector<std::uint32_t> object_of;   // per value of FieldValues::values
};

// 8 bytes of text from depth, folded as CompareDictionary folds them, big-endian: texts whose
// keys differ at the first depth where they differ are in the keys' order. A text never holds a
// 0 byte, so the padding of a text that ends sorts first, as CompareDictionary puts a prefix
// first.
std::uint64_t DictionaryKey(std::string_view text, std::size_t depth) {
  std::uint64_t key = 0;
  for (std::size_t i = depth; i < depth + 8; ++i) {
    key = key << 8 | (i < text.size() ? FoldByte(static_cast<unsigned char>(text[i])) : 0);
  }
  return key;
}

struct KeyedText {
  std::uint64_t key;
  std::uint32_t index;
};

// Sorts [begin, end), whose texts agree in their first depth folded bytes, into dictionary order:
// by 8-byte keys, a run of equal keys by the next 8 bytes, and texts that are equal folded (they
// differ in letter case only, or not at all) by CompareDictionary itself.
void SortInDictionaryOrder(KeyedText* begin, KeyedText* end, std::size_t depth,
                           const std::vector<std::string_view>& texts) {
  for (KeyedText* t = begin; t != end; ++t) t->key = DictionaryKey(texts[t->index], depth);
  std::sort(begin, end, [](const KeyedText& a, const KeyedText& b) { return a.key < b.key; });
  for (KeyedText* run = begin; run != end;) {
    KeyedText* run_end = run + 1;
    bool longer = texts[run->index].size() > depth + 8;
    for (; run_end != end && run_end->key == run->key; ++run_end) {
      longer = longer || texts[run_end->index].size() > depth + 8;
    }
    if (run_end - run > 1) {
      if (longer) {
        SortInDictionaryOrder(run, run_end, depth + 8, texts);
      } else {
        std::sort(run, run_end, [&texts](const KeyedText& a, const KeyedText& b) {
          return CompareDictionary(texts[a.index], texts[b.index]) < 0;
        });
      }
    }
    run = run_end;
  }
}

// The distinct values, in the order first seen, through an open-addressing table whose slots hold
// a value's distinct index and the high half of its hash (so that most probes touch no text);
// *distinct_of receives each value's distinct index.
std::vector<std::string_view> DistinctValues(const std::vector<std::string_view>& values,
                                             std::vector<std::uint32_t>* distinct_of) {
  constexpr std::uint64_t kEmpty = 0;  // a slot holds (hash high half) << 32 | (index + 1)
  std::vector<std::string_view> distinct;
  std::vector<std::uint64_t> slots(1024, kEmpty);
  const std::hash<std::string_view> hash;
  const auto slot_of = [](std::uint64_t h, std::size_t d) {
    return (h & 0xffffffff00000000u) | (d + 1);
  };
  const auto place = [&slots](std::uint64_t h, std::uint64_t slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = h & mask;
    while (slots[at] != kEmpty) at = (at + 1) & mask;
    slots[at] = slot;
  };
  distinct_of->resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint64_t h = hash(values[i]);
    const std::size_t mask = slots.size() - 1;
    std::size_t at = h & mask;
    std::uint32_t found = std::numeric_limits<std::uint32_t>::max();
    for (; slots[at] != kEmpty; at = (at + 1) & mask) {
      const auto d = static_cast<std::uint32_t>((slots[at] & 0xffffffffu) - 1);
      if ((slots[at] >> 32) == (h >> 32) && distinct[d] == values[i]) {
        found = d;
        break;
      }
    }
    if (found == std::numeric_limits<std::uint32_t>::max()) {
      found = static_cast<std::uint32_t>(distinct.size());
      distinct.push_back(values[i]);
      slots[at] = slot_of(h, found);
      if (distinct.size() * 2 > slots.size()) {
        std::vector<std::uint64_t> old(slots.size() * 2, kEmpty);
        old.swap(slots);
        for (const std::uint64_t slot : old) {
          if (slot != kEmpty) place(hash(distinct[(slot & 0xffffffffu) - 1]), slot);
        }
      }
    }
    (*distinct_of)[i] = found;
  }
  return distinct;
}

// The distinct values in dictionary order (sorted by compact keys) and each value's object.
Dictionary MakeDictionary(const std::vector<std::string_view>& values) {
  std::vector<std::uint32_t> distinct_of;
  const std::vector<std::string_view> distinct = DistinctValues(values, &distinct_of);
  std::vector<KeyedText> order(distinct.size());
  for (std::size_t d = 0; d < distinct.size(); ++d) order[d].index = static_cast<std::uint32_t>(d);
  SortInDictionaryOrder(order.data(), order.data() + order.size(), 0, distinct);
  std::vector<std::uint32_t> rank(distinct.size());
  Dictionary dictionary;
  dictionary.texts.reserve(distinct.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    rank[order[k].index] = static_cast<std::uint32_t>(k);
    dictionary.texts.push_back(distinct[order[k].index]);
  }
  dictionary.object_of.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) dictionary.object_of[i] = rank[distinct_of[i]];
  return dictionary;
}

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
  std::vector<std::thread> workers;
  for (unsigned s = 1; s < slices; ++s) {
    workers.push_back(StartWorkerThread([&work, s] { work(s); }));
  }
  work(0);
  for (std::thread& worker : workers) worker.join();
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

  ~Writer() {
    WaitForAbstracts();
    WaitForIndex();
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
      given_ids_.push_back(ref.id);
    }
    AddValue(kIndexNames, ref.id);
    AddValue(kTitles, ref.title);
    AddValue(kCcField, ref.cc);
    AddValue(kJournalReferences, ref.journal);
    for (const std::string& author : ref.authors) AddValue(kAuthors, author);
    for (const std::string& keyword : ref.keywords) AddValue(kKeywords, keyword);
    for (const FieldKind kind : kDictionaryFields) fields_[Slot(kind)].EndReference();
    journals_.push_back(Wanted(kJournalReferences) ? JournalNameOf(Stored(kJournalReferences, i))
                                                   : std::string_view());
    abstract_records_.push_back(0);
    if (Wanted(kAbstracts) && !ref.abstract.empty()) return AddAbstract(i, std::move(ref.abstract), error);
    return true;
  }

  bool Finish(BuildSummary* summary, std::string* error) {
    summary_ = summary;
    if (!FinishAbstracts(error)) return false;
    NameReferencesWithoutId();
    if (!WriteJournalDictionary(error)) return false;
    std::vector<FieldKind> kinds;
    for (const FieldKind kind : kDictionaryFields) {
      if (!Wanted(kind)) continue;
      FieldValues& field = fields_[Slot(kind)];
      if (field.values.empty() && kind != kIndexNames && kind != kJournalReferences) continue;
      FitValues(kind, field);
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

  void AddValue(FieldKind kind, std::string_view value) {
    if (Wanted(kind)) fields_[Slot(kind)].Add(arena_.Add(value));
  }

  // The single value of reference i in a field of one value, or "".
  std::string_view Stored(FieldKind kind, std::size_t i) const {
    const FieldValues& field = fields_[Slot(kind)];
    return field.CountOf(i) == 0 ? std::string_view() : field.values[field.first[i]];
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
    IndexNameAllocator allocator;
    for (const std::string& id : given_ids_) allocator.Reserve(id);
    FieldValues& names = fields_[Slot(kIndexNames)];
    // Each reference has one index name: rebuild the field with the made names in place.
    FieldValues named;
    named.values.reserve(count_);
    named.first.reserve(count_ + 1);
    std::size_t next_generated = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      if (next_generated < generated_.size() && generated_[next_generated].first == i) {
        named.Add(arena_.Add(allocator.Allocate(generated_[next_generated++].second)));
      } else {
        named.Add(names.values[names.first[i]]);
      }
      named.EndReference();
    }
    names = std::move(named);
  }

  // Cuts every value whose code would not fit the 16-bit length, and says so.
  void FitValues(FieldKind kind, FieldValues& field) {
    std::string code;
    for (std::size_t i = 0; i < count_; ++i) {
      for (std::uint32_t v = field.first[i]; v < field.first[i + 1]; ++v) {
        std::string_view& value = field.values[v];
        // Every code byte stands for at least one character, except the escape's three bytes,
        // which stand for a name of at least one: texts this short always fit.
        if (value.size() + 2 <= kMaxCodeLength) continue;
        const std::size_t kept = Encode(kind, value, code);
        if (kept == value.size()) continue;
        summary_->cut_texts.push_back(CutMessage(i, kind, code.size()));
        value = value.substr(0, kept);
      }
    }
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
      abstract_thread_ = StartWorkerThread([this] { CodeAndWrite(*in_flight_); });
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
      index_thread_ = StartWorkerThread(index);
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
    std::vector<std::string_view> names;
    for (const std::string_view name : journals_) {
      if (!name.empty()) names.push_back(name);
    }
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
      written[f] = WriteDictionaryField(kinds[f], fields_[Slot(kinds[f])], files[f], &parts[f],
                                        &errors[f]);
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

  bool WriteDictionaryField(FieldKind kind, const FieldValues& field, FieldFiles& files,
                            FieldSummary* part, std::string* error) const {
    const Dictionary dictionary = MakeDictionary(field.values);
    std::vector<std::int32_t> pointers;
    if (!WriteDictionary(kind, dictionary, files, &pointers, part, error)) return false;
    // The reverse files need the dictionary only: written beside the reference table.
    FieldSummary reverse_part;
    std::string reverse_error;
    bool reverse_written = true;
    const auto write_reverse = [&] {
      reverse_written = WriteReverseFiles(field, dictionary, files, &reverse_part, &reverse_error);
    };
    std::thread reverse;
    if (options_.reverse_files && threads_ > 1) reverse = StartWorkerThread(write_reverse);
    const bool table_written =
        WriteReferenceTable(kind, field, dictionary, pointers, files, part, error);
    if (reverse.joinable()) {
      reverse.join();
    } else if (options_.reverse_files && table_written) {
      write_reverse();
    }
    part->bytes += reverse_part.bytes;
    if (table_written && !reverse_written) *error = reverse_error;
    return table_written && reverse_written;
  }

  // The text file and the dictionary index of a field; gives the TextPointer of every object
  // and, for journal references, counts the references stored with the journal escape.
  bool WriteDictionary(FieldKind kind, const Dictionary& dictionary, FieldFiles& files,
                       std::vector<std::int32_t>* pointers, FieldSummary* part,
                       std::string* error) const {
    pointers->reserve(dictionary.texts.size());
    std::vector<bool> escaped(dictionary.texts.size(), false);
    std::string code;
    for (std::size_t k = 0; k < dictionary.texts.size(); ++k) {
      Encode(kind, dictionary.texts[k], code);
      escaped[k] = kind == kJournalReferences && !code.empty() &&
                   static_cast<std::uint8_t>(code[0]) == kJournalEscapeCode;
      const auto pointer = static_cast<std::int32_t>(files.text.AppendCodedText(code));
      pointers->push_back(pointer);
      files.index.AppendInt32(pointer);
    }
    for (const std::uint32_t object : dictionary.object_of) {
      if (escaped[object]) ++part->escaped_journal_references;
    }
    part->objects = static_cast<int>(dictionary.texts.size());
    return Finish(files.text, &part->bytes, error) && Finish(files.index, &part->bytes, error);
  }

  // xx0.ban and, for authors and keywords, the value-list file.
  bool WriteReferenceTable(FieldKind kind, const FieldValues& field, const Dictionary& dictionary,
                           const std::vector<std::int32_t>& pointers, FieldFiles& files,
                           FieldSummary* part, std::string* error) const {
    RecordFile& table = files.table;
    RecordFile& value_list = files.value_list;
    const bool lists = IsMultiValued(kind);
    for (std::size_t i = 0; i < count_; ++i) {
      const std::uint32_t count = field.CountOf(i);
      if (count == 0) {
        table.AppendInt32(0);
      } else if (!lists) {
        table.AppendInt32(pointers[dictionary.object_of[field.first[i]]]);
      } else {
        table.AppendInt32(static_cast<std::int32_t>(value_list.next_record()));
        for (std::uint32_t v = field.first[i]; v < field.first[i + 1]; ++v) {
          value_list.AppendInt32(pointers[dictionary.object_of[v]]);
        }
        value_list.AppendInt32(0);
      }
    }
    if (lists && !Finish(value_list, &part->bytes, error)) return false;
    return Finish(table, &part->bytes, error);
  }

  // Calls hold(i, object) once for each object that reference i holds, in reference order: a
  // reference that lists a value twice holds its object once.
  template <typename Hold>
  void ForEachHeldObject(const FieldValues& field, const Dictionary& dictionary, Hold hold) const {
    std::vector<std::uint32_t> last_holder(dictionary.texts.size(),
                                           std::numeric_limits<std::uint32_t>::max());
    for (std::size_t i = 0; i < count_; ++i) {
      for (std::uint32_t v = field.first[i]; v < field.first[i + 1]; ++v) {
        const std::uint32_t object = dictionary.object_of[v];
        if (last_holder[object] == i) continue;
        last_holder[object] = static_cast<std::uint32_t>(i);
        hold(i, object);
      }
    }
  }

  // 0xx.rev: where each object's run starts; 1xx.rev: the runs, in ObjectNumber order.
  bool WriteReverseFiles(const FieldValues& field, const Dictionary& dictionary, FieldFiles& files,
                         FieldSummary* part, std::string* error) const {
    const std::size_t objects = dictionary.texts.size();
    std::vector<std::uint32_t> count(objects, 0);
    ForEachHeldObject(field, dictionary,
                      [&count](std::size_t, std::uint32_t object) { ++count[object]; });
    std::vector<std::uint64_t> run_start(objects);
    std::uint64_t next = 0;
    for (std::size_t k = 0; k < objects; ++k) {
      run_start[k] = next;
      next += count[k] + 1;
    }
    std::vector<std::int32_t> runs(next, 0);
    std::vector<std::uint64_t> fill(run_start);
    ForEachHeldObject(field, dictionary, [&runs, &fill](std::size_t i, std::uint32_t object) {
      runs[fill[object]++] = static_cast<std::int32_t>(i + 2);
    });
    for (std::size_t k = 0; k < objects; ++k) {
      files.reverse_index.AppendInt32(static_cast<std::int32_t>(std::min<std::uint64_t>(
          run_start[k] + 2, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))));
    }
    for (const std::int32_t reference : runs) files.reverse_list.AppendInt32(reference);
    return Finish(files.reverse_index, &part->bytes, error) &&
           Finish(files.reverse_list, &part->bytes, error);
  }

  // bank1.map, its cells made by the storage layer's rule from the files just written.
  bool WriteBankMap(std::string* error) {
    Bank bank;
    bank.search.candidates = {dir_ + "/"};
    if (LocateBank(bank) != 1) {
      *error = dir_ + ": the bank just written cannot be opened";
      return false;
    }
    // The ReferenceBound that start-up reads: so_rl0.ban's EndRecord, else ind0.ban's, else 2.
    const bool bounded = Wanted(kJournalReferences) || Wanted(kIndexNames);
    const auto reference_bound = static_cast<std::int32_t>(bounded ? count_ + 2 : 2);
    BufferedFile map;
    if (!map.Create(Path(kBankMapFile), error)) return false;
    {
      const BankMapCells cells(bank, reference_bound);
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

  // What the references added so far hold.
  std::size_t count_ = 0;
  TextArena arena_;
  FieldValues fields_[std::size(kDictionaryFields)];
  std::vector<std::string_view> journals_;  // each reference's journal name, or ""
  std::vector<std::string> given_ids_;
  std::vector<std::pair<std::uint32_t, std::string>> generated_;  // (reference, name base)
  std::unordered_map<std::string_view, std::int64_t> journal_records_;

  // The abstracts: the batch being filled, the one being written, and what was written.
  std::unique_ptr<RecordFile> abstract_text_;
  AbstractBatch batch_;
  std::unique_ptr<AbstractBatch> in_flight_;
  std::thread abstract_thread_;
  std::vector<std::int32_t> abstract_records_;
  std::vector<std::string> abstract_cuts_;
  int abstracts_ = 0;

  // The motif index, fed the abstracts batch by batch on its own thread.
  std::unique_ptr<MotifIndexWriter> motif_index_;
  BufferedFile motif_file_;
  std::thread index_thread_;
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
