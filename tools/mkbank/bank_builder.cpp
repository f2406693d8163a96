#include "mkbank/bank_builder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "bank/bank.h"
#include "bank/bank_map.h"
#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "bank/record_access.h"
#include "mkbank/bank_files.h"
#include "mkbank/index_names.h"
#include "mkbank/progress_bar.h"
#include "mkbank/text_coder.h"

namespace velmorandet {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kProgressStep = 4096;
constexpr int kRecordSize = 4;
constexpr int kTextRecordSize = 8;
constexpr fs::perms kBankDirectoryPermissions =
    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
    fs::perms::others_read | fs::perms::others_exec;

// The values of one field over all references: refs[i] holds values[first[i] .. first[i+1]-1].
struct FieldValues {
  std::vector<std::string_view> values;
  std::vector<std::uint32_t> first;
  std::uint32_t CountOf(std::size_t i) const { return first[i + 1] - first[i]; }
};

// The distinct values of a field in dictionary order, and the object of every value.
struct Dictionary {
  std::vector<std::string_view> texts;    // object k (ObjectNumber k + 2)
  std::vector<std::uint32_t> object_of;   // per value of FieldValues::values
};

Dictionary MakeDictionary(const std::vector<std::string_view>& values) {
  std::unordered_map<std::string_view, std::uint32_t> distinct_of;
  distinct_of.reserve(values.size());
  std::vector<std::string_view> distinct;
  std::vector<std::uint32_t> distinct_index(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto [it, added] =
        distinct_of.emplace(values[i], static_cast<std::uint32_t>(distinct.size()));
    if (added) distinct.push_back(values[i]);
    distinct_index[i] = it->second;
  }
  std::vector<std::uint32_t> order(distinct.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return CompareDictionary(distinct[a], distinct[b]) < 0;
  });
  std::vector<std::uint32_t> rank(distinct.size());
  Dictionary dictionary;
  dictionary.texts.reserve(distinct.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = k;
    dictionary.texts.push_back(distinct[order[k]]);
  }
  dictionary.object_of.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) dictionary.object_of[i] = rank[distinct_index[i]];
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

const char* StageLabel(FieldKind kind) {
  switch (kind) {
    case kAbstracts: return "abstracts";
    case kIndexNames: return "index names";
    case kTitles: return "titles";
    case kCcField: return "cc field";
    case kJournalReferences: return "journals";
    case kAuthors: return "authors";
    case kKeywords: return "keywords";
    default: return "journal names";
  }
}

std::string WithoutTrailingSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// A directory that may be replaced: one that holds a bank, or nothing.
bool ReplaceableDirectory(const fs::path& dir) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    if (name == kJournalTextFile) return true;
  }
  return !error && fs::is_empty(dir, error) && !error;
}

class BankWriter {
 public:
  BankWriter(const std::vector<SourceReference>& refs, const BuildOptions& options,
             BuildSummary* summary)
      : refs_(refs), options_(options), summary_(summary), progress_(options.progress) {}

  // Writes every file into dir (an existing, empty directory).
  bool Write(const std::string& dir, std::string* error) {
    dir_ = dir;
    if (!CheckTexts(error)) return false;
    index_names_ = IndexNamesOf(refs_);
    if (!WriteJournalDictionary(error)) return false;
    for (const FieldKind kind : {kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors,
                           kKeywords}) {
      if (!Wanted(kind)) continue;
      const FieldValues values = ValuesOf(kind);
      if (values.values.empty() && kind != kIndexNames && kind != kJournalReferences) continue;
      if (!WriteDictionaryField(kind, values, error)) return false;
    }
    if (Wanted(kAbstracts) && !WriteAbstracts(error)) return false;
    if (options_.bank_map && !WriteBankMap(error)) return false;
    progress_.Done();
    summary_->references = static_cast<int>(refs_.size());
    return true;
  }

 private:
  bool Wanted(FieldKind kind) const { return options_.omit_fields.count(kind) == 0; }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Progress(FieldKind kind, std::size_t done, std::size_t total) {
    if (done % kProgressStep == 0) {
      progress_.Show(StageLabel(kind), total == 0 ? 1.0 : static_cast<double>(done) / total);
    }
  }

  // Every text of every field must be storable in the bank's code.
  bool CheckTexts(std::string* error) const {
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      const SourceReference& ref = refs_[i];
      std::vector<std::pair<FieldKind, std::string_view>> texts = {
          {kIndexNames, ref.id},  {kTitles, ref.title},         {kJournalReferences, ref.journal},
          {kAbstracts, ref.abstract}, {kCcField, ref.cc}};
      for (const std::string& author : ref.authors) texts.emplace_back(kAuthors, author);
      for (const std::string& keyword : ref.keywords) texts.emplace_back(kKeywords, keyword);
      for (const auto& [kind, text] : texts) {
        if (StorableText(text)) continue;
        *error = "reference " + std::to_string(i + 2) + ": the " + FieldLabel(kind) +
                 " holds a byte that a bank cannot store (only 1..126 and 254)";
        return false;
      }
    }
    return true;
  }

  // The values of a field, each cut where its code would not fit the 16-bit length.
  FieldValues ValuesOf(FieldKind kind) {
    FieldValues field;
    field.first.reserve(refs_.size() + 1);
    field.values.reserve(refs_.size());
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      field.first.push_back(static_cast<std::uint32_t>(field.values.size()));
      const SourceReference& ref = refs_[i];
      auto add = [&](std::string_view value) {
        if (!value.empty()) field.values.push_back(Fitted(kind, value, i));
      };
      switch (kind) {
        case kIndexNames: add(index_names_[i]); break;
        case kTitles: add(ref.title); break;
        case kCcField: add(ref.cc); break;
        case kJournalReferences: add(ref.journal); break;
        case kAbstracts: add(ref.abstract); break;
        case kAuthors:
          for (const std::string& author : ref.authors) add(author);
          break;
        case kKeywords:
          for (const std::string& keyword : ref.keywords) add(keyword);
          break;
        default: break;
      }
    }
    field.first.push_back(static_cast<std::uint32_t>(field.values.size()));
    return field;
  }

  std::string_view Fitted(FieldKind kind, std::string_view text, std::size_t i) {
    // Every code byte stands for at least one character, except the escape's three bytes, which
    // stand for a name of at least one: texts this short always fit.
    if (text.size() + 2 <= kMaxCodeLength) return text;
    std::string code;
    const std::size_t kept = Encode(kind, text, code);
    if (kept == text.size()) return text;
    summary_->cut_texts.push_back("reference " + std::to_string(i + 2) + ": " + FieldLabel(kind) +
                                  " cut to " + std::to_string(code.size()) + " code bytes");
    return text.substr(0, kept);
  }

  const WordCoder& CoderOf(FieldKind kind) {
    auto it = coders_.find(kind);
    if (it == coders_.end()) it = coders_.emplace(kind, WordCoder(kind)).first;
    return it->second;
  }

  // The code of text into code (emptied first); returns how much of text it holds.
  std::size_t Encode(FieldKind kind, std::string_view text, std::string& code) {
    code.clear();
    const WordCoder& coder = CoderOf(kind);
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

  bool Finish(RecordFile& file, std::string* error) {
    const bool done = file.Finish(error);
    if (done) summary_->bytes += file.bytes();
    return done;
  }

  // joudic.ban holds the journal names in dictionary order; joudic2.ban is their index.
  bool WriteJournalDictionary(std::string* error) {
    std::vector<std::string_view> names;
    if (Wanted(kJournalReferences)) {
      for (const SourceReference& ref : refs_) {
        const std::string_view name = JournalNameOf(ref.journal);
        if (!name.empty()) names.push_back(name);
      }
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
    return Finish(text, error) && Finish(index, error);
  }

  // The text file and the dictionary index of a field; gives the TextPointer of every object
  // and, for journal references, counts the references stored with the journal escape.
  bool WriteDictionary(FieldKind kind, const Dictionary& dictionary, std::vector<std::int32_t>* pointers,
                       std::string* error) {
    RecordFile text(kTextRecordSize);
    RecordFile index(kRecordSize);
    if (!text.Create(Path(TextFileName(kind)), error)) return false;
    if (!index.Create(Path(DictionaryIndexName(kind)), error)) return false;
    pointers->reserve(dictionary.texts.size());
    std::vector<bool> escaped(dictionary.texts.size(), false);
    std::string code;
    for (std::size_t k = 0; k < dictionary.texts.size(); ++k) {
      Encode(kind, dictionary.texts[k], code);
      escaped[k] = kind == kJournalReferences && !code.empty() &&
                   static_cast<std::uint8_t>(code[0]) == kJournalEscapeCode;
      const auto pointer = static_cast<std::int32_t>(text.AppendCodedText(code));
      pointers->push_back(pointer);
      index.AppendInt32(pointer);
      Progress(kind, k, dictionary.texts.size());
    }
    for (const std::uint32_t object : dictionary.object_of) {
      if (escaped[object]) ++summary_->escaped_journal_references;
    }
    summary_->dictionaries.emplace_back(kind, static_cast<int>(dictionary.texts.size()));
    return Finish(text, error) && Finish(index, error);
  }

  bool WriteDictionaryField(FieldKind kind, const FieldValues& field, std::string* error) {
    progress_.Show(StageLabel(kind), 0);
    const Dictionary dictionary = MakeDictionary(field.values);
    std::vector<std::int32_t> pointers;
    if (!WriteDictionary(kind, dictionary, &pointers, error)) return false;
    if (!WriteReferenceTable(kind, field, dictionary, pointers, error)) return false;
    return !options_.reverse_files || WriteReverseFiles(kind, field, dictionary, error);
  }

  // xx0.ban and, for authors and keywords, the value-list file.
  bool WriteReferenceTable(FieldKind kind, const FieldValues& field, const Dictionary& dictionary,
                           const std::vector<std::int32_t>& pointers, std::string* error) {
    RecordFile table(kRecordSize);
    if (!table.Create(Path(ReferenceTableName(kind)), error)) return false;
    const bool lists = IsMultiValued(kind);
    RecordFile value_list(kRecordSize);
    if (lists && !value_list.Create(Path(ValueListFileName(kind)), error)) return false;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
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
      Progress(kind, i, refs_.size());
    }
    if (lists && !Finish(value_list, error)) return false;
    return Finish(table, error);
  }

  // Calls hold(i, object) once for each object that refs_[i] holds, in reference order: a
  // reference that lists a value twice holds its object once.
  template <typename Hold>
  void ForEachHeldObject(const FieldValues& field, const Dictionary& dictionary, Hold hold) const {
    std::vector<std::uint32_t> last_holder(dictionary.texts.size(),
                                           std::numeric_limits<std::uint32_t>::max());
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      for (std::uint32_t v = field.first[i]; v < field.first[i + 1]; ++v) {
        const std::uint32_t object = dictionary.object_of[v];
        if (last_holder[object] == i) continue;
        last_holder[object] = static_cast<std::uint32_t>(i);
        hold(i, object);
      }
    }
  }

  // 0xx.rev: where each object's run starts; 1xx.rev: the runs, in ObjectNumber order.
  bool WriteReverseFiles(FieldKind kind, const FieldValues& field, const Dictionary& dictionary,
                         std::string* error) {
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
    RecordFile index(kRecordSize);
    RecordFile list(kRecordSize);
    if (!index.Create(Path(ReverseIndexName(kind)), error)) return false;
    if (!list.Create(Path(ReverseListName(kind)), error)) return false;
    for (std::size_t k = 0; k < objects; ++k) {
      index.AppendInt32(static_cast<std::int32_t>(std::min<std::uint64_t>(
          run_start[k] + 2, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))));
    }
    for (const std::int32_t reference : runs) list.AppendInt32(reference);
    return Finish(index, error) && Finish(list, error);
  }

  bool WriteAbstracts(std::string* error) {
    const FieldValues field = ValuesOf(kAbstracts);
    if (field.values.empty()) return true;
    RecordFile table(kRecordSize);
    RecordFile text(kTextRecordSize);
    if (!table.Create(Path(ReferenceTableName(kAbstracts)), error)) return false;
    if (!text.Create(Path(TextFileName(kAbstracts)), error)) return false;
    std::string code;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      if (field.CountOf(i) == 0) {
        table.AppendInt32(0);
      } else {
        Encode(kAbstracts, field.values[field.first[i]], code);
        table.AppendInt32(static_cast<std::int32_t>(text.AppendCodedText(code)));
        ++summary_->abstracts;
      }
      Progress(kAbstracts, i, refs_.size());
    }
    return Finish(text, error) && Finish(table, error);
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
    const auto reference_bound = static_cast<std::int32_t>(bounded ? refs_.size() + 2 : 2);
    OpenFileSet(bank, 0, kIndexNames);
    OpenFileSet(bank, 2, kIndexNames);
    const std::int32_t index_end = EndRecord(bank, BankSlot::kValue);
    BufferedFile map;
    if (!map.Create(Path(kBankMapFile), error)) return false;
    std::vector<std::uint8_t> page(kMapPageBytes);
    const int pages = MapPageCountFor(reference_bound);
    for (int p = 0; p < pages; ++p) {
      for (int j = 0; j < kMapPageCells; ++j) {
        const std::int32_t r = p * kMapPageCells + j + 1;
        page[2 * j] = BankMapCharacter(bank, r, reference_bound, index_end);
        page[2 * j + 1] = kMapCellAttribute;
      }
      map.Put(page.data(), page.size());
      progress_.Show("bank map", static_cast<double>(p + 1) / pages);
    }
    for (const BankSlot slot : {BankSlot::kValue, BankSlot::kDictionary, BankSlot::kText}) {
      CloseSlot(bank, slot);
    }
    const std::uint64_t bytes = map.size();
    if (!map.Close(error)) return false;
    summary_->bytes += bytes;
    return true;
  }

  const std::vector<SourceReference>& refs_;
  const BuildOptions& options_;
  BuildSummary* summary_;
  ProgressBar progress_;
  std::string dir_;
  std::vector<std::string> index_names_;
  std::unordered_map<std::string_view, std::int64_t> journal_records_;
  std::unordered_map<int, WordCoder> coders_;
};

// Moves the finished temporary directory to dir, replacing what was there when allowed.
bool MoveIntoPlace(const fs::path& temporary, const fs::path& dir, bool replace,
                   std::string* error) {
  std::error_code failure;
  if (!replace) {
    fs::rename(temporary, dir, failure);
    if (failure) *error = dir.string() + ": " + failure.message();
    return !failure;
  }
  std::string old_pattern = (dir.parent_path() / ("." + dir.filename().string() + ".old-XXXXXX"))
                                .string();
  if (mkdtemp(old_pattern.data()) == nullptr) {
    *error = old_pattern + ": cannot create";
    return false;
  }
  const fs::path old(old_pattern);
  fs::rename(dir, old, failure);
  if (!failure) fs::rename(temporary, dir, failure);
  if (failure) {
    *error = dir.string() + ": " + failure.message();
    std::error_code ignored;
    if (!fs::exists(dir, ignored)) fs::rename(old, dir, ignored);
    fs::remove_all(old, ignored);
    return false;
  }
  std::error_code ignored;
  fs::remove_all(old, ignored);
  return true;
}

}  // namespace

bool WriteBank(const std::vector<SourceReference>& refs, const std::string& dir,
               const BuildOptions& options, std::string* error) {
  BuildSummary summary;
  return WriteBank(refs, dir, options, &summary, error);
}

bool WriteBank(const std::vector<SourceReference>& refs, const std::string& dir,
               const BuildOptions& options, BuildSummary* summary, std::string* error) {
  *summary = BuildSummary();
  if (dir.empty()) {
    *error = "no bank directory given";
    return false;
  }
  if (refs.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 2)) {
    *error = "too many references for 32-bit reference numbers";
    return false;
  }
  const fs::path target = fs::absolute(WithoutTrailingSlashes(dir)).lexically_normal();
  std::error_code failure;
  const fs::file_status status = fs::symlink_status(target, failure);
  const bool exists = fs::exists(status);
  if (exists) {
    if (!options.force) {
      *error = target.string() + ": already exists (--force replaces it)";
      return false;
    }
    if (!fs::is_directory(status) || !ReplaceableDirectory(target)) {
      *error = target.string() + ": exists and is not a bank; not replaced";
      return false;
    }
  }
  // Missing parent directories are made; the outermost one made is removed again on failure.
  fs::path made_parent;
  for (fs::path p = target.parent_path(); !p.empty() && !fs::exists(p, failure);
       p = p.parent_path()) {
    made_parent = p;
  }
  if (!made_parent.empty() && !fs::create_directories(target.parent_path(), failure)) {
    *error = target.parent_path().string() + ": " + failure.message();
    return false;
  }
  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const bool temporary_made = mkdtemp(pattern.data()) != nullptr;
  if (!temporary_made) *error = pattern + ": cannot create the temporary directory";
  const fs::path temporary(pattern);
  // mkdtemp makes the directory private; a bank is readable by everyone, as other directories.
  if (temporary_made) fs::permissions(temporary, kBankDirectoryPermissions, failure);
  BankWriter writer(refs, options, summary);
  if (!temporary_made || !writer.Write(temporary.string(), error) ||
      !MoveIntoPlace(temporary, target, exists, error)) {
    std::error_code ignored;
    if (temporary_made) fs::remove_all(temporary, ignored);
    if (!made_parent.empty()) fs::remove_all(made_parent, ignored);
    return false;
  }
  return true;
}

}  // namespace velmorandet
