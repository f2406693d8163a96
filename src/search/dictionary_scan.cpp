#include "search/dictionary_scan.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stop_token>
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

// An object that holds the context, as a worker found it: its text in the block's arena.
struct ObjectOutcome {
  std::uint32_t offset = 0, length = 0;
  std::string_view TextIn(std::string_view arena) const { return arena.substr(offset, length); }
};

// Tests one object on a worker. With a kept dictionary the text is read from it; otherwise it is
// expanded from the bank.
class ObjectTester {
 public:
  ObjectTester(const DictionaryObjects& dictionary, const ExpandedDictionary* kept,
               const ObjectTest& test, const std::vector<CodedPiece>& pieces)
      : dictionary_(&dictionary), kept_(kept), test_(test),
        pieces_(std::all_of(pieces.begin(), pieces.end(),
                            [](const CodedPiece& piece) { return piece.usable(); })
                    ? pieces
                    : std::vector<CodedPiece>()) {}

  std::optional<ObjectOutcome> operator()(std::int64_t object, std::string& arena) {
    const auto e = static_cast<ObjectNumber>(object);
    std::string_view text;
    if (kept_ != nullptr) {
      text = kept_->Text(e);
    } else {
      // A text whose code bytes show that it holds none of the contexts is not decoded.
      if (!pieces_.empty() && std::none_of(pieces_.begin(), pieces_.end(), [&](const CodedPiece& piece) {
            return dictionary_->MayHold(e, piece);
          })) {
        return std::nullopt;
      }
      dictionary_->TextOf(e, text_);
      text = text_;
    }
    if (!test_(text)) return std::nullopt;
    const auto offset = static_cast<std::uint32_t>(arena.size());
    arena.append(text);
    return ObjectOutcome{offset, static_cast<std::uint32_t>(text.size())};
  }

 private:
  const DictionaryObjects* dictionary_;
  const ExpandedDictionary* kept_;
  ObjectTest test_;
  std::vector<CodedPiece> pieces_;  // all usable, or none
  std::string text_;
};

// Expanded text bytes per 8-byte record of a text file, a little above what a bank's dictionaries
// hold (titles about 10, authors and journal references less).
constexpr std::size_t kExpandedBytesPerRecord = 11;

// Gathers the texts of a whole dictionary, in object order, for the cache; gives up once they no
// longer fit its bound.
class DictionaryGatherer {
 public:
  // objects: how many there are; text_records: the size of the field's text file in records,
  // from which the expanded texts' size is guessed, so that the block grows seldom.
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
  // Keeps the texts gathered of every object before end.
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

// Expands every object of kind's dictionary in order and keeps the texts in the bank's cache,
// unless they pass its bound or stop asks it to end.
void GatherDictionary(const Bank& bank, FieldKind kind, const std::stop_token& stop) {
  const DictionaryObjects dictionary(bank, kind);
  DictionaryGatherer gatherer(bank.dictionary_cache(), kind, dictionary.End(), dictionary.TextEnd());
  std::string text;
  for (ObjectNumber e = 2; e < dictionary.End() && gatherer.active(); ++e) {
    if ((e & 1023) == 0 && stop.stop_requested()) return;
    dictionary.TextOf(e, text);
    gatherer.Add(text);
  }
  gatherer.Keep(dictionary.End());
}

}  // namespace

ObjectSearchResult SearchDictionaryObjects(const Bank& bank, FieldKind kind, const ObjectTest& test,
                                           int capacity, ObjectSearchProgress& progress,
                                           const std::vector<CodedPiece>& pieces, CacheUse cache_use) {
  ObjectSearchResult result;
  const DictionaryObjects dictionary(bank, kind);
  DictionaryCache& cache = bank.dictionary_cache();
  const bool caching = cache_use == CacheUse::kKeepForLaterSearches && HasDictionary(kind) &&
                       cache.bound_bytes() != 0;
  const std::shared_ptr<const ExpandedDictionary> kept = caching ? cache.Find(kind) : nullptr;
  progress.Start(static_cast<std::int64_t>(dictionary.End()) - 2);
  OrderedScan<ObjectOutcome>(
      2, dictionary.End(), ScanThreadCount(), kObjectsPerBlock,
      ObjectTester(dictionary, kept.get(), test, pieces),
      [&](std::int64_t object, const std::optional<ObjectOutcome>& outcome,
          std::string_view arena) {
        if (!progress.Continue(object)) {
          result.end = ScanEnd::kCancelled;
          return false;
        }
        if (!outcome) {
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
  // A dictionary not kept yet is gathered once the scan has ended, beside what the caller does
  // with the objects found, so that the first search runs as without the cache.
  if (caching && kept == nullptr) {
    cache.GatherInBackground(kind, [&bank, kind](std::stop_token stop) {
      GatherDictionary(bank, kind, stop);
    });
  }
  return result;
}

ObjectSearchResult SearchDictionaryObjects(const Bank& bank, FieldKind kind,
                                           const ContextMatcher& matcher, int capacity,
                                           ObjectSearchProgress& progress, CacheUse cache_use) {
  return SearchDictionaryObjects(
      bank, kind, [matcher](std::string_view text) { return matcher.Holds(text); }, capacity,
      progress, {CodedPieceOf(kind, matcher)}, cache_use);
}

}  // namespace velmorandet
