#include "growth/bank_growth.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "bank/bank.h"
#include "bank/field_tables.h"
#include "bank/motif_index.h"
#include "bank/text_expansion.h"
#include "formats/duplicate_keys.h"
#include "mkbank/index_names.h"
#include "search/ordered_scan.h"
#include "search/publication_year.h"

namespace velmorandet {
namespace {

// References a reading thread takes at a time.
constexpr std::int64_t kReferencesPerBlock = 256;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The new references by each of their keys.
using AdditionsByKey = std::unordered_multimap<std::string, std::size_t>;

std::vector<DuplicateKey> KeysOf(const SourceReference& ref) {
  const std::optional<int> year = PublicationYear(ref.journal);
  return DuplicateKeys(ref, PmidOfCc(ref.cc), DoiOfCc(ref.cc), year ? std::to_string(*year) : "");
}

AdditionsByKey IndexByKeys(const std::vector<NewReference>& additions) {
  AdditionsByKey by_key;
  for (std::size_t i = 0; i < additions.size(); ++i) {
    for (DuplicateKey& key : KeysOf(additions[i].ref)) by_key.emplace(std::move(key.key), i);
  }
  return by_key;
}

// A reference of the bank as a reading thread hands it on: its texts and the new references it
// duplicates (each with the place of the key they share), written one after the other into the
// block's arena (a count or a length as 4 bytes, then
// the bytes), so that the thread that reads them frees nothing the other one allocated.
struct EncodedReference {
  std::uint32_t offset = 0;  // in the block's arena
};

void PutCount(std::string& arena, std::size_t count) {
  const auto value = static_cast<std::uint32_t>(count);
  arena.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& arena, std::string_view text) {
  PutCount(arena, text.size());
  arena.append(text);
}

void PutTexts(std::string& arena, const std::vector<std::string>& texts) {
  PutCount(arena, texts.size());
  for (const std::string& text : texts) PutText(arena, text);
}

class EncodedReader {
 public:
  EncodedReader(std::string_view arena, std::uint32_t offset) : rest_(arena.substr(offset)) {}
  std::uint32_t Count() {
    std::uint32_t value = 0;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return value;
  }
  std::string_view Text() {
    const std::uint32_t size = Count();
    const std::string_view text = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return text;
  }
  // Into texts, reusing the strings it holds.
  void Texts(std::vector<std::string>& texts) {
    texts.resize(Count());
    for (std::string& text : texts) text.assign(Text());
  }

 private:
  std::string_view rest_;
};

// One field of the bank read reference by reference: the values' TextPointers from the reference
// table (and value lists), their texts from the field's text file, the files found once.
class FieldReader {
 public:
  FieldReader(const Bank& bank, FieldKind kind) : values_(bank, kind), texts_(bank, kind) {}

  // Reference r's values, in its order, into texts (reusing the strings it holds).
  void Read(ReferenceNumber r, std::vector<std::string>& texts) {
    pointers_.clear();
    values_.AppendValues(r, pointers_);
    std::erase(pointers_, 0);
    texts.resize(pointers_.size());
    for (std::size_t i = 0; i < pointers_.size(); ++i) texts_.TextAt(pointers_[i], texts[i]);
  }
  // The first of reference r's values, or "".
  void ReadFirst(ReferenceNumber r, std::string& text) {
    Read(r, scratch_);
    text.assign(scratch_.empty() ? std::string() : scratch_.front());
  }

 private:
  ReferenceValues values_;
  DictionaryObjects texts_;
  std::vector<TextPointer> pointers_;
  std::vector<std::string> scratch_;
};

// Reads references of the bank, every field through a reader of its own; each copy (one per
// reading thread) has its readers and buffers.
class BankReferenceReader {
 public:
  BankReferenceReader(const Bank& bank, const AdditionsByKey& additions)
      : additions_(&additions), abstracts_(bank) {
    const auto reader = [&bank](FieldKind kind) {
      return bank.FieldPresent(kind) ? std::make_optional<FieldReader>(bank, kind) : std::nullopt;
    };
    index_names_ = reader(kIndexNames);
    titles_ = reader(kTitles);
    journals_ = reader(kJournalReferences);
    cc_ = reader(kCcField);
    authors_ = reader(kAuthors);
    keywords_ = reader(kKeywords);
    has_abstracts_ = bank.FieldPresent(kAbstracts);
    if (has_abstracts_) {
      OpenFileSet(abstracts_, 0, kAbstracts);
      OpenFileSet(abstracts_, 1, kAbstracts);
    }
  }

  std::optional<EncodedReference> operator()(std::int64_t number, std::string& arena) {
    const auto r = static_cast<ReferenceNumber>(number);
    for (auto [reader, text] :
         {std::pair{&index_names_, &ref_.id}, std::pair{&titles_, &ref_.title},
          std::pair{&journals_, &ref_.journal}, std::pair{&cc_, &ref_.cc}}) {
      if (*reader) {
        (*reader)->ReadFirst(r, *text);
      } else {
        text->clear();
      }
    }
    for (auto [reader, texts] :
         {std::pair{&authors_, &ref_.authors}, std::pair{&keywords_, &ref_.keywords}}) {
      if (*reader) {
        (*reader)->Read(r, *texts);
      } else {
        texts->clear();
      }
    }
    if (!has_abstracts_ || ExpandAbstract(abstracts_, r, ref_.abstract, kAbstracts) != 1) {
      ref_.abstract.clear();
    }
    const EncodedReference encoded{static_cast<std::uint32_t>(arena.size())};
    for (const std::string* text :
         {&ref_.id, &ref_.title, &ref_.journal, &ref_.abstract, &ref_.cc}) {
      PutText(arena, *text);
    }
    PutTexts(arena, ref_.authors);
    PutTexts(arena, ref_.keywords);
    // The new references it duplicates: each with the place of the key they share.
    const std::vector<DuplicateKey> keys = KeysOf(ref_);
    matches_.clear();
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const auto [first, last] = additions_->equal_range(keys[k].key);
      for (auto it = first; it != last; ++it) matches_.emplace_back(it->second, k);
    }
    PutCount(arena, matches_.size());
    for (const auto& [addition, key] : matches_) {
      PutCount(arena, addition);
      PutCount(arena, key);
    }
    return encoded;
  }

 private:
  const AdditionsByKey* additions_;
  std::vector<std::pair<std::size_t, std::size_t>> matches_;
  std::optional<FieldReader> index_names_, titles_, journals_, cc_, authors_, keywords_;
  BankView abstracts_;  // file sets 0 and 1 of the abstracts
  bool has_abstracts_ = false;
  SourceReference ref_;
};

// What a bank lacks for good, the new one lacks too.
void KeepMakeUp(const Bank& bank, BuildOptions& options) {
  for (const FieldKind kind : {kIndexNames, kJournalReferences}) {
    if (!bank.FieldPresent(kind)) options.omit_fields.insert(kind);
  }
  bool reverse = false;
  for (const FieldKind kind : {kIndexNames, kTitles, kJournalReferences, kAuthors, kKeywords}) {
    reverse = reverse || bank.ReversePairExists(kind) != 0;
  }
  options.reverse_files = options.reverse_files && reverse;
  options.motif_index = options.motif_index && bank.FileExists(kMotifIndexFile) != 0;
}

// Takes the bank's references and then the new ones into a builder, merging and naming.
class Growth {
 public:
  Growth(std::vector<NewReference> additions, BankBuilder& builder, GrowthReport& report)
      : additions_(std::move(additions)),
        merged_(additions_.size(), false),
        builder_(builder),
        report_(report) {}

  // Reference r of the bank, as a reading thread encoded it into arena.
  bool TakeBankReference(ReferenceNumber r, std::string_view arena, EncodedReference encoded,
                         std::string* error) {
    EncodedReader read(arena, encoded.offset);
    SourceReference& ref = bank_reference_;
    for (std::string* text : {&ref.id, &ref.title, &ref.journal, &ref.abstract, &ref.cc}) {
      text->assign(read.Text());
    }
    read.Texts(ref.authors);
    read.Texts(ref.keywords);
    // The keys as the reading thread found them: taken before a merge fills any field.
    std::vector<DuplicateKey> keys;
    for (std::uint32_t matches = read.Count(); matches > 0; --matches) {
      const std::uint32_t addition = read.Count();
      const std::uint32_t key = read.Count();
      if (merged_[addition]) continue;
      if (keys.empty()) keys = KeysOf(ref);
      merged_[addition] = true;
      report_.notes.push_back(additions_[addition].origin + ": merged into bank " +
                              std::to_string(r) + NameInParentheses(ref.id) + " (" +
                              keys[key].reason + ")");
      ++report_.merged;
      FillMissingFields(ref, additions_[addition].ref);
    }
    if (!ref.id.empty()) bank_names_.push_back(ref.id);
    ++report_.kept;
    return builder_.Add(std::move(ref), error);
  }

  bool TakeNewReferences(std::string* error) {
    std::sort(bank_names_.begin(), bank_names_.end());
    IndexNameAllocator names([this](const std::string& name) {
      return std::binary_search(bank_names_.begin(), bank_names_.end(), name);
    });
    for (std::size_t i = 0; i < additions_.size(); ++i) {
      if (merged_[i]) continue;
      SourceReference& ref = additions_[i].ref;
      if (!ref.id.empty() && names.Taken(ref.id)) {
        const std::string wanted = ref.id;
        ref.id = names.Allocate(wanted);
        report_.notes.push_back(additions_[i].origin + ": index name " + wanted + " renamed " +
                                ref.id + " (" + wanted + " is taken in the bank)");
        ++report_.renamed;
      } else if (!ref.id.empty()) {
        names.Reserve(ref.id);
      }
      ++report_.added;
      if (!builder_.Add(std::move(ref), error)) return false;
    }
    return true;
  }

 private:
  static std::string NameInParentheses(const std::string& id) {
    return id.empty() ? std::string() : " (" + id + ")";
  }

  std::vector<NewReference> additions_;
  std::vector<bool> merged_;
  // The index names of the bank's references (sorted once they are all read).
  std::vector<std::string> bank_names_;
  // Reused for every reference of the bank, so that reading one allocates nothing once they grew.
  SourceReference bank_reference_;
  BankBuilder& builder_;
  GrowthReport& report_;
};

}  // namespace

bool GrowBank(const std::string& dir, std::vector<NewReference> additions, BuildOptions options,
              const std::function<void(double)>& progress, BuildSummary* summary,
              GrowthReport* report, std::string* error) {
  const std::string bank_dir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  if (LocateBank(SearchOfDirectory(bank_dir, "--add")).empty()) {
    *error = dir + ": no bank to add to (no JOUDIC.BAN in it; build one without --add)";
    return false;
  }
  const std::unique_ptr<Bank> bank = Bank::Open(bank_dir, error, DamagedReads::kRefuse);
  if (bank == nullptr) return false;
  const ReferenceNumber bound = ReadReferenceBound(*bank);
  KeepMakeUp(*bank, options);
  options.force = true;
  BankBuilder builder(options);
  if (!builder.Begin(dir, error)) return false;
  const AdditionsByKey by_key = IndexByKeys(additions);
  Growth growth(std::move(additions), builder, *report);

  Clock::time_point start = Clock::now();
  bool taken = true;
  const int threads = options.threads > 0 ? options.threads : ScanThreadCount();
  OrderedScan<EncodedReference>(
      2, bound, threads, kReferencesPerBlock, BankReferenceReader(*bank, by_key),
      [&](std::int64_t r, const std::optional<EncodedReference>& read, std::string_view arena) {
        taken = growth.TakeBankReference(static_cast<ReferenceNumber>(r), arena, *read, error);
        if (progress && (r & 1023) == 0) progress(static_cast<double>(r) / bound);
        return taken;
      });
  if (!taken) return false;
  report->reading_seconds = SecondsSince(start);

  start = Clock::now();
  if (!growth.TakeNewReferences(error)) return false;
  report->adding_seconds = SecondsSince(start);

  start = Clock::now();
  if (!builder.Finish(summary, error)) return false;
  report->writing_seconds = SecondsSince(start);
  return true;
}

}  // namespace velmorandet
