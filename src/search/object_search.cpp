#include "search/object_search.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bank/dictionary_cache.h"
#include "bank/field_tables.h"
#include "search/ordered_scan.h"

namespace velmorandet {
namespace {

constexpr std::int64_t kObjectsPerBlock = 2048;

// One object as a worker found it: its text, and whether it holds the context. Only the texts of
// hits travel, unless the dictionary is being kept.
struct ObjectOutcome {
  bool hit = false;
  std::string text;
};

// Tests one object on a worker. With a kept dictionary the text is read from it; otherwise it is
// expanded from the bank, and handed on whole when every text is wanted (to keep the dictionary).
class ObjectTester {
 public:
  ObjectTester(const DictionaryObjects& dictionary, const ExpandedDictionary* kept,
               bool every_text, const ContextMatcher& matcher)
      : dictionary_(&dictionary), kept_(kept), every_text_(every_text), matcher_(matcher) {}

  std::optional<ObjectOutcome> operator()(std::int64_t object) {
    const auto e = static_cast<ObjectNumber>(object);
    std::string_view text;
    if (kept_ != nullptr) {
      text = kept_->Text(e);
    } else {
      dictionary_->TextOf(e, text_);
      text = text_;
    }
    const bool hit = matcher_.Holds(text);
    if (!hit && !every_text_) return std::nullopt;
    return ObjectOutcome{hit, std::string(text)};
  }

 private:
  const DictionaryObjects* dictionary_;
  const ExpandedDictionary* kept_;
  bool every_text_;
  ContextMatcher matcher_;
  std::string text_;
};

// Gathers the texts of a whole dictionary, in object order, as a scan meets them, for the cache;
// gives up once they no longer fit its bound.
class DictionaryGatherer {
 public:
  DictionaryGatherer(Bank& bank, FieldKind kind) : cache_(bank.dictionary_cache) {
    if (cache_.bound_bytes() == 0 || cache_.KnownTooLarge(kind)) return;
    dictionary_ = std::make_unique<ExpandedDictionary>();
    dictionary_->kind = kind;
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
    dictionary_->block.shrink_to_fit();
    cache_.Keep(std::move(dictionary_));
  }

 private:
  DictionaryCache& cache_;
  std::unique_ptr<ExpandedDictionary> dictionary_;
};

}  // namespace

ObjectSearchResult SearchDictionaryObjects(Bank& bank, FieldKind kind, const ContextMatcher& matcher,
                                           int capacity, ObjectSearchProgress& progress) {
  ObjectSearchResult result;
  const DictionaryObjects dictionary(bank, kind);
  const ExpandedDictionary* kept =
      bank.dictionary_cache.bound_bytes() == 0 ? nullptr : bank.dictionary_cache.Find(kind);
  DictionaryGatherer gatherer(bank, kind);
  const bool gathering = kept == nullptr && gatherer.active();
  progress.Start(static_cast<std::int64_t>(dictionary.End()) - 2);
  OrderedScan<ObjectOutcome>(
      2, dictionary.End(), ScanThreadCount(), kObjectsPerBlock,
      ObjectTester(dictionary, kept, gathering, matcher),
      [&](std::int64_t object, const std::optional<ObjectOutcome>& outcome) {
        if (!progress.Continue(object)) {
          result.end = ScanEnd::kCancelled;
          return false;
        }
        if (gathering) gatherer.Add(outcome->text);
        if (!outcome || !outcome->hit) {
          progress.Done(object, false);
          return true;
        }
        result.objects.push_back(static_cast<ObjectNumber>(object));
        const int found = static_cast<int>(result.objects.size());
        progress.Found(found, static_cast<ObjectNumber>(object), outcome->text);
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
