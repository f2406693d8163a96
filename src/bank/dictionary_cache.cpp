#include "bank/dictionary_cache.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "bank/bank.h"
#include "bank/field_kind.h"
#include "bank/record_access.h"
#include "bank/text_expansion.h"

namespace velmorandet {
namespace {

constexpr const char* kCacheSetting = "VELMORANDET_CACHE_MB";
constexpr std::size_t kMegabyte = std::size_t{1} << 20;
// How much a dictionary being expanded grows between two looks at the bound.
constexpr std::size_t kBoundCheckBytes = kMegabyte;

std::size_t BoundFromEnvironment() {
  const char* setting = std::getenv(kCacheSetting);
  if (setting == nullptr || setting[0] == '\0') return DictionaryCache::kDefaultMegabytes * kMegabyte;
  std::size_t megabytes = 0;
  for (const char* c = setting; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || megabytes > std::numeric_limits<std::size_t>::max() / kMegabyte / 10) {
      return DictionaryCache::kDefaultMegabytes * kMegabyte;
    }
    megabytes = megabytes * 10 + static_cast<std::size_t>(*c - '0');
  }
  return megabytes * kMegabyte;
}

bool HasDictionary(FieldKind kind) { return HasReverseFiles(kind) || kind == kJournalDictionaryAsDictionary; }

// The slots that expanding a dictionary uses, given back as they were when it ends.
class DictionarySlotsKept {
 public:
  explicit DictionarySlotsKept(Bank& bank)
      : bank_(bank),
        dictionary_(bank.slots[static_cast<int>(BankSlot::kDictionary)]),
        text_(bank.slots[static_cast<int>(BankSlot::kText)]) {}
  ~DictionarySlotsKept() {
    bank_.slots[static_cast<int>(BankSlot::kDictionary)] = dictionary_;
    bank_.slots[static_cast<int>(BankSlot::kText)] = text_;
  }
  DictionarySlotsKept(const DictionarySlotsKept&) = delete;
  DictionarySlotsKept& operator=(const DictionarySlotsKept&) = delete;

 private:
  Bank& bank_;
  const MappedFile* dictionary_;
  const MappedFile* text_;
};

// Expands every object of kind's dictionary (file set 2 open), making room in the cache as it
// grows; null when it alone exceeds the bound.
std::unique_ptr<ExpandedDictionary> ExpandDictionary(Bank& bank, FieldKind kind, DictionaryCache& cache) {
  auto dictionary = std::make_unique<ExpandedDictionary>();
  dictionary->kind = kind;
  dictionary->end_record = EndRecord(bank, BankSlot::kDictionary);
  // Objects past the last whole record of the index read as empty texts; they are not stored.
  const std::int32_t readable =
      std::min(dictionary->end_record, ReadableEndRecord(bank, BankSlot::kDictionary, 4));
  if (readable > 2) dictionary->offsets.reserve(static_cast<std::size_t>(readable - 1));
  if (const MappedFile* texts = SlotFile(bank, BankSlot::kText)) {
    dictionary->block.reserve(std::min(cache.bound_bytes(), texts->size() + texts->size() / 2));
  }
  std::string text;
  std::size_t next_check = kBoundCheckBytes;
  for (std::int32_t e = 2; e < readable; ++e) {
    ExpandText(bank, kind, text, ReadInt32(bank, BankSlot::kDictionary, e));
    dictionary->block.insert(dictionary->block.end(), text.begin(), text.end());
    if (dictionary->block.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    dictionary->offsets.push_back(static_cast<std::uint32_t>(dictionary->block.size()));
    if (dictionary->block.size() >= next_check) {
      if (dictionary->Bytes() > cache.bound_bytes()) return nullptr;
      cache.MakeRoom(dictionary->Bytes());
      next_check = dictionary->block.size() + kBoundCheckBytes;
    }
  }
  if (dictionary->Bytes() > cache.bound_bytes()) return nullptr;
  if (dictionary->block.capacity() - dictionary->block.size() > dictionary->block.size() / 8) {
    dictionary->block.shrink_to_fit();
  }
  return dictionary;
}

}  // namespace

std::string_view ExpandedDictionary::Text(std::int32_t e) const {
  if (e < 2 || e >= end_record) return {};
  const auto i = static_cast<std::size_t>(e - 2);
  if (i + 1 >= offsets.size()) return {};
  return std::string_view(block.data() + offsets[i], offsets[i + 1] - offsets[i]);
}

std::int32_t ExpandedDictionary::ObjectAt(std::size_t offset) const {
  if (offsets.size() < 2) return 2;
  const auto after = std::upper_bound(offsets.begin(), offsets.end(), offset);
  const auto i = std::max<std::ptrdiff_t>(after - offsets.begin() - 1, 0);
  return static_cast<std::int32_t>(std::min<std::ptrdiff_t>(i, std::ssize(offsets) - 2)) + 2;
}

std::size_t ExpandedDictionary::Bytes() const {
  return block.size() + offsets.size() * sizeof(std::uint32_t);
}

DictionaryCache::DictionaryCache() : bound_bytes_(BoundFromEnvironment()) {}

void DictionaryCache::SetBound(std::size_t bound_bytes) {
  if (bound_bytes != bound_bytes_) too_large_.clear();
  bound_bytes_ = bound_bytes;
  MakeRoom(0);
}

void DictionaryCache::MakeRoom(std::size_t bytes) {
  while (!entries_.empty() && Bytes() + bytes > bound_bytes_) DropLeastRecentlyUsed();
}

std::size_t DictionaryCache::Bytes() const {
  std::size_t bytes = 0;
  for (const Entry& entry : entries_) bytes += entry.dictionary->Bytes();
  return bytes;
}

const ExpandedDictionary* DictionaryCache::Find(FieldKind kind) {
  for (Entry& entry : entries_) {
    if (entry.dictionary->kind == kind) {
      entry.last_use = ++clock_;
      return entry.dictionary.get();
    }
  }
  return nullptr;
}

const ExpandedDictionary* DictionaryCache::Keep(std::unique_ptr<ExpandedDictionary> dictionary) {
  const std::size_t bytes = dictionary->Bytes();
  if (bytes > bound_bytes_) {
    MarkTooLarge(dictionary->kind);
    return nullptr;
  }
  std::erase_if(entries_, [&](const Entry& e) { return e.dictionary->kind == dictionary->kind; });
  MakeRoom(bytes);
  entries_.push_back({std::move(dictionary), ++clock_});
  return entries_.back().dictionary.get();
}

bool DictionaryCache::KnownTooLarge(FieldKind kind) const {
  return std::find(too_large_.begin(), too_large_.end(), kind) != too_large_.end();
}

void DictionaryCache::MarkTooLarge(FieldKind kind) {
  if (!KnownTooLarge(kind)) too_large_.push_back(kind);
}

void DictionaryCache::DropLeastRecentlyUsed() {
  const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
  if (oldest != entries_.end()) entries_.erase(oldest);
}

const ExpandedDictionary* ExpandedDictionaryOf(Bank& bank, FieldKind kind) {
  DictionaryCache& cache = bank.dictionary_cache;
  if (!HasDictionary(kind) || cache.bound_bytes() == 0 || cache.KnownTooLarge(kind)) return nullptr;
  if (const ExpandedDictionary* kept = cache.Find(kind)) return kept;
  std::unique_ptr<ExpandedDictionary> dictionary;
  {
    const DictionarySlotsKept slots(bank);
    OpenFileSet(bank, 2, kind);
    dictionary = ExpandDictionary(bank, kind, cache);
  }
  if (dictionary == nullptr) {
    cache.MarkTooLarge(kind);
    return nullptr;
  }
  return cache.Keep(std::move(dictionary));
}

}  // namespace velmorandet
