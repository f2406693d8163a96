#include "search/object_search.h"

#include <optional>
#include <string>

#include "bank/field_tables.h"
#include "search/ordered_scan.h"

namespace velmorandet {
namespace {

constexpr std::int64_t kObjectsPerBlock = 2048;

// Tests one object on a worker: its text when it holds the context.
class ObjectTester {
 public:
  ObjectTester(const DictionaryObjects& dictionary, const ContextMatcher& matcher)
      : dictionary_(&dictionary), matcher_(matcher) {}
  std::optional<std::string> operator()(std::int64_t object) {
    dictionary_->TextOf(static_cast<ObjectNumber>(object), text_);
    if (!matcher_.Holds(text_)) return std::nullopt;
    return text_;
  }

 private:
  const DictionaryObjects* dictionary_;
  ContextMatcher matcher_;
  std::string text_;
};

}  // namespace

ObjectSearchResult SearchDictionaryObjects(Bank& bank, FieldKind kind, const ContextMatcher& matcher,
                                           int capacity, ObjectSearchProgress& progress) {
  ObjectSearchResult result;
  const DictionaryObjects dictionary(bank, kind);
  progress.Start(static_cast<std::int64_t>(dictionary.End()) - 2);
  OrderedScan<std::string>(
      2, dictionary.End(), ScanThreadCount(), kObjectsPerBlock, ObjectTester(dictionary, matcher),
      [&](std::int64_t object, const std::optional<std::string>& text) {
        if (!progress.Continue(object)) {
          result.end = ScanEnd::kCancelled;
          return false;
        }
        if (!text) {
          progress.Done(object, false);
          return true;
        }
        result.objects.push_back(static_cast<ObjectNumber>(object));
        const int found = static_cast<int>(result.objects.size());
        progress.Found(found, static_cast<ObjectNumber>(object), *text);
        progress.Done(object, true);
        if (found > capacity) {
          progress.Overflow();
          result.end = ScanEnd::kOverflowed;
          return false;
        }
        return true;
      });
  return result;
}

}  // namespace velmorandet
