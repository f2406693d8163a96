#include "bank/dictionary_cache.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace velmorandet {
namespace {

// Lowers the calling thread's scheduling priority to the least, so that a gathering takes only
// the processor time the searches leave idle (on Linux a thread has a priority of its own).
void YieldToTheSearches() { (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19); }


constexpr const char* kCacheSetting = "VELMORANDET_CACHE_MB";
constexpr std::size_t kMegabyte = std::size_t{1} << 20;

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

std::size_t DictionaryCache::bound_bytes() const {
  const std::lock_guard lock(mutex_);
  return bound_bytes_;
}

void DictionaryCache::SetBound(std::size_t bound_bytes) {
  const std::lock_guard lock(mutex_);
  if (bound_bytes != bound_bytes_) too_large_.clear();
  bound_bytes_ = bound_bytes;
  MakeRoomLocked(0);
}

void DictionaryCache::MakeRoom(std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  MakeRoomLocked(bytes);
}

void DictionaryCache::MakeRoomLocked(std::size_t bytes) {
  while (!entries_.empty() && BytesLocked() + bytes > bound_bytes_) DropLeastRecentlyUsed();
}

std::size_t DictionaryCache::Bytes() const {
  const std::lock_guard lock(mutex_);
  return BytesLocked();
}

std::size_t DictionaryCache::BytesLocked() const {
  std::size_t bytes = 0;
  for (const Entry& entry : entries_) bytes += entry.dictionary->Bytes();
  return bytes;
}

std::shared_ptr<const ExpandedDictionary> DictionaryCache::Find(FieldKind kind) {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.dictionary->kind == kind) {
      entry.last_use = ++clock_;
      return entry.dictionary;
    }
  }
  return nullptr;
}

std::shared_ptr<const ExpandedDictionary> DictionaryCache::Keep(
    std::unique_ptr<ExpandedDictionary> dictionary) {
  const std::lock_guard lock(mutex_);
  const std::size_t bytes = dictionary->Bytes();
  if (bytes > bound_bytes_) {
    MarkTooLargeLocked(dictionary->kind);
    return nullptr;
  }
  std::erase_if(entries_, [&](const Entry& e) { return e.dictionary->kind == dictionary->kind; });
  MakeRoomLocked(bytes);
  entries_.push_back({std::move(dictionary), ++clock_});
  return entries_.back().dictionary;
}

bool DictionaryCache::KnownTooLarge(FieldKind kind) const {
  const std::lock_guard lock(mutex_);
  return KnownTooLargeLocked(kind);
}

bool DictionaryCache::KnownTooLargeLocked(FieldKind kind) const {
  return std::find(too_large_.begin(), too_large_.end(), kind) != too_large_.end();
}

void DictionaryCache::MarkTooLarge(FieldKind kind) {
  const std::lock_guard lock(mutex_);
  MarkTooLargeLocked(kind);
}

void DictionaryCache::MarkTooLargeLocked(FieldKind kind) {
  if (!KnownTooLargeLocked(kind)) too_large_.push_back(kind);
}

void DictionaryCache::DropLeastRecentlyUsed() {
  const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
  if (oldest != entries_.end()) entries_.erase(oldest);
}

void DictionaryCache::GatherInBackground(FieldKind kind,
                                         std::function<void(std::stop_token)> gather) {
  std::vector<Gatherer> ended;
  {
    const std::lock_guard lock(mutex_);
    // The threads of gatherings that have ended are joined (outside the lock: they are past it).
    for (auto it = gatherers_.begin(); it != gatherers_.end();) {
      if (std::find(gathering_.begin(), gathering_.end(), it->kind) == gathering_.end()) {
        ended.push_back(std::move(*it));
        it = gatherers_.erase(it);
      } else {
        ++it;
      }
    }
    const bool kept = std::any_of(entries_.begin(), entries_.end(), [kind](const Entry& entry) {
      return entry.dictionary->kind == kind;
    });
    if (bound_bytes_ != 0 && !kept && !KnownTooLargeLocked(kind) &&
        std::find(gathering_.begin(), gathering_.end(), kind) == gathering_.end()) {
      gathering_.push_back(kind);
      gatherers_.push_back({kind, std::jthread([this, kind, gather = std::move(gather)](
                                                   std::stop_token stop) {
                              YieldToTheSearches();
                              gather(stop);
                              const std::lock_guard done(mutex_);
                              std::erase(gathering_, kind);
                            })});
    }
  }
  for (Gatherer& gatherer : ended) gatherer.thread.join();
}

void DictionaryCache::WaitForGathering() {
  std::vector<Gatherer> running;
  {
    const std::lock_guard lock(mutex_);
    running.swap(gatherers_);
  }
  for (Gatherer& gatherer : running) gatherer.thread.join();
}

}  // namespace velmorandet
