#include "search/object_search.h"

#include <string>

#include "bank/field_tables.h"

namespace velmorandet {

ObjectSearchResult SearchDictionaryObjects(Bank& bank, FieldKind kind, const ContextMatcher& matcher,
                                           int capacity, ObjectSearchProgress& progress) {
  ObjectSearchResult result;
  const DictionaryObjects dictionary(bank, kind);
  std::string text;
  progress.Start(static_cast<std::int64_t>(dictionary.End()) - 2);
  for (ObjectNumber object = 2; object < dictionary.End(); ++object) {
    if (!progress.Continue(object)) {
      result.end = ScanEnd::kCancelled;
      break;
    }
    dictionary.TextOf(object, text);
    if (!matcher.Holds(text)) {
      progress.Done(object, false);
      continue;
    }
    result.objects.push_back(object);
    const int found = static_cast<int>(result.objects.size());
    progress.Found(found, object, text);
    progress.Done(object, true);
    if (found > capacity) {
      progress.Overflow();
      result.end = ScanEnd::kOverflowed;
      break;
    }
  }
  return result;
}

}  // namespace velmorandet
