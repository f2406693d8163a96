#include "search/group_query.h"

#include <algorithm>
#include <utility>

#include "bank/field_kind.h"
#include "search/context_match.h"
#include "search/object_references.h"
#include "search/dictionary_scan.h"
#include "search/title_check.h"

namespace velmorandet {
namespace {

// The most title objects a title context collects before the overflow stops it.
constexpr int kTitleObjectCapacity = 1998;

class GroupSelection {
 public:
  GroupSelection(const GroupQuery& query, GroupSteps& steps, int capacity)
      : query_(query), steps_(steps), capacity_(capacity),
        list_(static_cast<std::size_t>(capacity) + 2) {}

  std::vector<ReferenceNumber> Run() {
    int count = KeepReferenceNumbers(FirstList());
    if (count > 0) count = Narrow(count);
    list_.resize(static_cast<std::size_t>(std::max(count, 0)));
    return std::move(list_);
  }

 private:
  enum class Context { kTitle, kAuthor, kKeyword };

  int FirstList() {
    if (query_.author) {
      first_ = Context::kAuthor;
      return steps_.ReferencesOfObject(*query_.author, kAuthors, list_, capacity_);
    }
    if (query_.keyword) {
      first_ = Context::kKeyword;
      return steps_.ReferencesOfObject(*query_.keyword, kKeywords, list_, capacity_);
    }
    first_ = Context::kTitle;
    if (!query_.title) return 0;
    return steps_.TitleContextSelection(*query_.title, list_, capacity_);
  }

  int Narrow(int count) {
    if (count > 0 && query_.author && first_ != Context::kAuthor) {
      count = NarrowByObject(*query_.author, kAuthors, count);
    }
    if (count > 0 && query_.keyword && first_ != Context::kKeyword) {
      count = NarrowByObject(*query_.keyword, kKeywords, count);
    }
    if (count > 0 && query_.title && first_ != Context::kTitle) {
      steps_.TitleContextCheck(*query_.title, std::span(list_).first(static_cast<std::size_t>(count)));
      count = CompactMarked(list_, count);
    }
    return count;
  }

  // Drops the entries of the first list that cannot be reference numbers (a damaged reverse list
  // can hold any word): the narrowing marks a kept candidate by its sign.
  int KeepReferenceNumbers(int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (list_[i] > 0) list_[kept++] = list_[i];
    }
    return kept;
  }

  // Keeps the candidates that hold the object.
  int NarrowByObject(ObjectNumber object, FieldKind kind, int count) {
    std::vector<ReferenceNumber> holders(list_.size());
    const int found = steps_.ReferencesOfObject(object, kind, holders, capacity_);
    MarkListed(list_, count, std::span(holders).first(static_cast<std::size_t>(std::max(found, 0))));
    return CompactMarked(list_, count);
  }

  const GroupQuery& query_;
  GroupSteps& steps_;
  const int capacity_;
  std::vector<ReferenceNumber> list_;
  Context first_ = Context::kTitle;
};

}  // namespace

int GroupSteps::ReferencesOfObject(ObjectNumber object, FieldKind kind,
                                   std::span<ReferenceNumber> dest, int capacity) {
  if (!bank_.FieldPresent(kind) || dest.empty()) return 0;
  ReferenceScanProgress silent;
  return ReferencesOfObjects(bank_, std::span(&object, 1), kind, dest, capacity, silent);
}

int GroupSteps::TitleContextSelection(std::string_view context, std::span<ReferenceNumber> dest,
                                      int capacity) {
  ObjectSearchProgress silent_search;
  const ObjectSearchResult found =
      SearchDictionaryObjects(bank_, kTitles, ContextMatcher(context, ContextRule::kWildcard),
                              kTitleObjectCapacity, silent_search);
  if (found.objects.empty()) return 0;
  ReferenceScanProgress silent_conversion;
  return ReferencesOfObjects(bank_, found.objects, kTitles, dest, capacity, silent_conversion);
}

void GroupSteps::TitleContextCheck(std::string_view context,
                                   std::span<ReferenceNumber> candidates) {
  TitleCheckProgress silent;
  MarkCandidatesHolding(bank_, kTitles, ContextMatcher(context, ContextRule::kWildcard),
                        candidates, silent);
}

std::vector<ReferenceNumber> SelectByGroup(const GroupQuery& query, GroupSteps& steps,
                                           int list_capacity) {
  if (query.Empty()) return {};
  return GroupSelection(query, steps, list_capacity).Run();
}

int CompactMarked(std::span<ReferenceNumber> list, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (list[i] < 0) list[kept++] = -list[i];
  }
  return kept;
}

void MarkListed(std::span<ReferenceNumber> candidates, int count,
                std::span<const ReferenceNumber> listed) {
  std::vector<std::pair<ReferenceNumber, int>> by_value;
  by_value.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) by_value.emplace_back(candidates[i], i);
  std::sort(by_value.begin(), by_value.end());
  for (ReferenceNumber reference : listed) {
    auto it = std::lower_bound(by_value.begin(), by_value.end(), std::make_pair(reference, -1));
    for (; it != by_value.end() && it->first == reference; ++it) {
      if (candidates[it->second] > 0) {
        candidates[it->second] = -candidates[it->second];
        break;
      }
    }
  }
}

}  // namespace velmorandet
