// Expanded dictionaries kept for the run: the first search of a field expands every object of
// its dictionary once into one contiguous block, which later searches of the field read instead
// of decoding the texts again. Object e's text is block[offsets[e - 2], offsets[e - 1]); the
// texts are those ReadObjectText gives, byte for byte, damaged dictionaries included (objects
// whose record lies outside the index file have the empty text).
//
// Memory is bounded: the texts and offsets of all kept fields together stay within the bound
// (default 256 MB; VELMORANDET_CACHE_MB sets it in whole megabytes, 0 turns the cache off). The
// least recently used field is dropped first to make room; a dictionary larger than the whole
// bound is not kept (and not expanded again to find that out). Abstracts have no dictionary and
// are never kept. The cache belongs to its Bank (Bank::dictionary_cache) and is filled by the
// dictionary searches (search/dictionary_scan.h), which gather the texts as they expand them.
//
// The cache may be used from several threads at once. A dictionary found in it stays valid for as
// long as the caller holds it, even when the cache drops it meanwhile. The searches fill it on
// threads of its own (GatherInBackground), started once their own scan has ended and run at the
// lowest priority, so that a first search costs no more than one without the cache; the cache
// stops and joins those threads when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <string_view>
#include <vector>

#include "bank/field_kind.h"

namespace velmorandet {

struct ExpandedDictionary {
  FieldKind kind = kAbstracts;
  // One past the last object whose index record is readable: objects are 2 .. end_record - 1.
  std::int32_t end_record = 2;
  std::vector<char> block;      // the texts of the objects, one after the other
  // offsets[i] .. offsets[i + 1]: the text of object i + 2, for the objects with a readable
  // record; the objects after them (up to end_record) have the empty text.
  std::vector<std::uint32_t> offsets{0};

  // The text of object e; empty when e is not an object of the dictionary.
  std::string_view Text(std::int32_t e) const;
  // The object whose text holds byte `offset` of the block (2 when the block is empty).
  std::int32_t ObjectAt(std::size_t offset) const;
  // The memory the texts and offsets take, as counted against the bound.
  std::size_t Bytes() const;
};

class DictionaryCache {
 public:
  static constexpr std::size_t kDefaultMegabytes = 256;

  // The bound read from VELMORANDET_CACHE_MB (a whole number of megabytes; anything else, or
  // nothing, gives the default).
  DictionaryCache();
  explicit DictionaryCache(std::size_t bound_bytes) : bound_bytes_(bound_bytes) {}

  std::size_t bound_bytes() const;
  // Sets the bound and drops the least recently used fields until the kept ones fit it.
  void SetBound(std::size_t bound_bytes);
  // Drops the least recently used fields until `bytes` more would fit the bound.
  void MakeRoom(std::size_t bytes);
  // The memory the kept fields take.
  std::size_t Bytes() const;
  // The kept dictionary of kind, marked as just used; null when it is not kept.
  std::shared_ptr<const ExpandedDictionary> Find(FieldKind kind);
  // Keeps dictionary, dropping least recently used fields to make room; null (and nothing kept)
  // when it alone exceeds the bound.
  std::shared_ptr<const ExpandedDictionary> Keep(std::unique_ptr<ExpandedDictionary> dictionary);
  // Whether kind was found not to fit the bound (so that it is not expanded again).
  bool KnownTooLarge(FieldKind kind) const;
  void MarkTooLarge(FieldKind kind);

  // Runs gather on a thread of the cache's own, unless kind is kept, known too large, being
  // gathered already, or the cache is off. gather makes kind's dictionary and keeps it (Keep, or
  // MarkTooLarge), or returns early once its stop token asks it to.
  void GatherInBackground(FieldKind kind, std::function<void(std::stop_token)> gather);
  // Waits until every gathering started so far has ended.
  void WaitForGathering();

 private:
  struct Entry {
    std::shared_ptr<const ExpandedDictionary> dictionary;
    std::uint64_t last_use = 0;
  };
  // The same, with mutex_ held.
  void MakeRoomLocked(std::size_t bytes);
  std::size_t BytesLocked() const;
  bool KnownTooLargeLocked(FieldKind kind) const;
  void MarkTooLargeLocked(FieldKind kind);
  void DropLeastRecentlyUsed();

  mutable std::mutex mutex_;
  std::size_t bound_bytes_;
  std::vector<Entry> entries_;
  std::vector<FieldKind> too_large_;
  std::uint64_t clock_ = 0;
  std::vector<FieldKind> gathering_;  // kinds whose gathering runs
  struct Gatherer {
    FieldKind kind;
    std::jthread thread;
  };
  // Last, so that the threads are stopped and joined before the rest of the cache goes.
  std::vector<Gatherer> gatherers_;
};

}  // namespace velmorandet
