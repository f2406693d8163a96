#include "search/dictionary_scan.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bank/dictionary_cache.h"
#include "bank/field_tables.h"
#include "search/ordered_scan.h"

namespace velmorandet {
namespace {

// Objects a worker takes at a time: their texts (the block's arena) stay below the size from which
// the allocator maps fresh pages for each block.
constexpr std::int64_t kObjectsPerBlock = 1024;

// One object as a worker found it: whether it holds the context, and its text in the block's
// arena. Only the texts of hits travel, unless the dictionary is being kept.
struct ObjectOutcome {
  bool hit = false;
  std::uint32_t offset = 0, length = 0;
  std::string_view TextIn(std::string_view arena) const { return arena.substr(offset, length); }
};

// Tests one object on a worker. With a kept dictionary the text is read from it; otherwise it is
// expanded from the bank, and handed on whole when every text is wanted (to keep the dictionary).
class ObjectTester {
 public:
  ObjectTester(const DictionaryObjects& dictionary, const ExpandedDictionary* kept,
               bool every_text, const ObjectTest& test)
      : dictionary_(&dictionary), kept_(kept), every_text_(every_text), test_(test) {}

  std::optional<ObjectOutcome> operator()(std::int64_t object, std::string& arena) {
    const auto e = static_cast<ObjectNumber>(object);
    std::string_view text;
    if (kept_ != nullptr) {
      text = kept_->Text(e);
    } else {
      dictionary_->TextOf(e, text_);
      text = text_;
    }
    const bool hit = test_(text);
    if (!hit && !every_text_) return std::nullopt;
    const auto offset = static_cast<std::uint32_t>(arena.size());
    arena.append(text);
    return ObjectOutcome{hit, offset, static_cast<std::uint32_t>(text.size())};
  }

 private:
  const DictionaryObjects* dictionary_;
  const ExpandedDictionary* kept_;
  bool every_text_;
  ObjectTest test_;
  std::string text_;
};

// Expanded text bytes per 8-byte record of a text file, a little above what a bank's dictionaries
// hold (titles about 10, authors and journal references less).
constexpr std::size_t kExpandedBytesPerRecord = 11;

// Gathers the texts of a whole dictionary, in object order, as a scan meets them, for the cache;
// gives up once they no longer fit its bound.
class DictionaryGatherer {
 public:
  // objects: how many the scan meets; text_records: the size of the field's text file in
  // records, from which the expanded texts' size is guessed, so that the block grows seldom.
  DictionaryGatherer(DictionaryCache& cache, FieldKind kind, ObjectNumber objects,
                     TextPointer text_records)
      : cache_(cache) {
    if (cache_.bound_bytes() == 0 || cache_.KnownTooLarge(kind)) return;
    dictionary_ = std::make_unique<ExpandedDictionary>();
    dictionary_->kind = kind;
    const std::size_t guess = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(text_records, 0)) * kExpandedBytesPerRecord,
        cache_.bound_bytes());
    dictionary_->block.reserve(guess);
    dictionary_->offsets.reserve(static_cast<std::size_t>(std::max(objects, 0)) + 1);
  }
  bool active() const { return dictionary_ != nullptr; }
  void Add(std::string_view text) {
    if (!active()) return;
    dictionary_->block.insert(dictionary_->block.end(), text.begin(), text.end());
    dictionary_->offsets.push_back(static_cast<std::uint32_t>(dictionary_->block.size()));
    if (dictionary_->Bytes() > cache_.bound_bytes()) {
      cache_.MarkTooLarge(dictionary_->kind);
      dictionary_.reset();
    }
  }
  // Keeps the texts gathered from a scan that met every object before end.
  void Keep(ObjectNumber end) {
    if (!active()) return;
    dictionary_->end_record = end;
    if (dictionary_->block.capacity() - dictionary_->block.size() > dictionary_->block.size() / 8) {
      dictionary_->block.shrink_to_fit();
    }
    cache_.Keep(std::move(dictionary_));
  }

 private:
  DictionaryCache& cache_;
  std::unique_ptr<ExpandedDictionary> dictionary_;
};

}  // namespace

ObjectSearchResult SearchDictionaryObjects(const Bank& bank, FieldKind kind,
                                           const ContextMatcher& matcher, int capacity,
                                           ObjectSearchProgress& progress) {
  return SearchDictionaryObjects(
      bank, kind, [matcher](std::string_view text) { return matcher.Holds(text); }, capacity,
      progress);
}

ObjectSearchResult SearchDictionaryObjects(const Bank& bank, FieldKind kind,
                                           const ObjectTest& test, int capacity,
                                           ObjectSearchProgress& progress) {
  ObjectSearchResult result;
  const DictionaryObjects dictionary(bank, kind);
  DictionaryCache& cache = bank.dictionary_cache();
  const bool caching = HasDictionary(kind) && cache.bound_bytes() != 0;
  const std::shared_ptr<const ExpandedDictionary> kept = caching ? cache.Find(kind) : nullptr;
  const bool gathering = kept == nullptr && caching && !cache.KnownTooLarge(kind);
  DictionaryGatherer gatherer(cache, kind, gathering ? dictionary.End() : 0,
                              gathering ? dictionary.TextEnd() : 0);
  progress.Start(static_cast<std::int64_t>(dictionary.End()) - 2);
  OrderedScan<ObjectOutcome>(
      2, dictionary.End(), ScanThreadCount(), kObjectsPerBlock,
      ObjectTester(dictionary, kept.get(), gathering, test),
      [&](std::int64_t object, const std::optional<ObjectOutcome>& outcome,
          std::string_view arena) {
        if (!progress.Continue(object)) {
          result.end = ScanEnd::kCancelled;
          return false;
        }
        if (gathering) gatherer.Add(outcome->TextIn(arena));
        if (!outcome || !outcome->hit) {
          progress.Done(object, false);
          return true;
        }
        result.objects.push_back(static_cast<ObjectNumber>(object));
        const int found = static_cast<int>(result.objects.size());
        progress.Found(found, static_cast<ObjectNumber>(object), outcome->TextIn(arena));
        progress.Done(object, true);
        if (found > capacity) {
          progress.Overflow();
          result.end = ScanEnd::kOverflowed;
          return false;
        }
        return true;
      });
  if (gathering && result.end == ScanEnd::kCompleted) gatherer.Keep(dictionary.End());
  return result;
}

}  // namespace velmorandet
