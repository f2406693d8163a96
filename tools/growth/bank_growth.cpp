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
#include "formats/duplicate_keys.h"
#include "mkbank/index_names.h"
#include "search/ordered_scan.h"
#include "search/publication_year.h"
#include "search/reference_text.h"

namespace velmorandet {
namespace {

// References a reading thread takes at a time.
constexpr std::int64_t kReferencesPerBlock = 256;
// The TextPointers of one reference's values that are read, as many as the browser's lists hold.
constexpr std::size_t kValueSlots = 2000;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<DuplicateKey> KeysOf(const SourceReference& ref) {
  const std::optional<int> year = PublicationYear(ref.journal);
  return DuplicateKeys(ref, PmidOfCc(ref.cc), DoiOfCc(ref.cc), year ? std::to_string(*year) : "");
}


// A reference of the bank as a reading thread hands it on: its texts and the keys it is known
// by, written one after the other into the block's arena (a count or a length as 4 bytes, then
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

// Reads references of the bank; each copy (one per reading thread) has buffers of its own.
class BankReferenceReader {
 public:
  explicit BankReferenceReader(const Bank& bank) : bank_(&bank), pointers_(kValueSlots) {}

  std::optional<EncodedReference> operator()(std::int64_t r, std::string& arena) {
    ReferenceTexts texts = ReadReferenceTexts(*bank_, static_cast<ReferenceNumber>(r), pointers_);
    ref_.id = texts.index_name.value_or("");
    ref_.authors = std::move(texts.authors);
    ref_.title = texts.title.value_or("");
    ref_.journal = texts.journal.value_or("");
    ref_.keywords = std::move(texts.keywords);
    ref_.abstract = std::move(texts.abstract);
    ref_.cc = texts.cc.value_or("");
    const EncodedReference encoded{static_cast<std::uint32_t>(arena.size())};
    for (const std::string* text :
         {&ref_.id, &ref_.title, &ref_.journal, &ref_.abstract, &ref_.cc}) {
      PutText(arena, *text);
    }
    PutTexts(arena, ref_.authors);
    PutTexts(arena, ref_.keywords);
    const std::vector<DuplicateKey> keys = KeysOf(ref_);
    PutCount(arena, keys.size());
    for (const DuplicateKey& key : keys) {
      PutText(arena, key.key);
      PutText(arena, key.reason);
    }
    return encoded;
  }

 private:
  const Bank* bank_;
  std::vector<TextPointer> pointers_;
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
        report_(report) {
    for (std::size_t i = 0; i < additions_.size(); ++i) {
      for (DuplicateKey& key : KeysOf(additions_[i].ref)) {
        by_key_.emplace(std::move(key.key), i);
      }
    }
  }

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
    for (std::uint32_t keys = read.Count(); keys > 0; --keys) {
      key_.assign(read.Text());
      const std::string_view reason = read.Text();
      const auto [first, last] = by_key_.equal_range(key_);
      for (auto it = first; it != last; ++it) {
        if (merged_[it->second]) continue;
        merged_[it->second] = true;
        FillMissingFields(ref, additions_[it->second].ref);
        report_.notes.push_back(additions_[it->second].origin + ": merged into bank " +
                                std::to_string(r) + NameInParentheses(ref.id) + " (" +
                                std::string(reason) + ")");
        ++report_.merged;
      }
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
  std::unordered_multimap<std::string, std::size_t> by_key_;
  // The index names of the bank's references (sorted once they are all read).
  std::vector<std::string> bank_names_;
  // Reused for every reference of the bank, so that reading one allocates nothing once they grew.
  SourceReference bank_reference_;
  std::string key_;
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
  Growth growth(std::move(additions), builder, *report);

  Clock::time_point start = Clock::now();
  bool taken = true;
  const int threads = options.threads > 0 ? options.threads : ScanThreadCount();
  OrderedScan<EncodedReference>(
      2, bound, threads, kReferencesPerBlock, BankReferenceReader(*bank),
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
