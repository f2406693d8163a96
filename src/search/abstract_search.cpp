#include "search/abstract_search.h"

#include <string>

#include "bank/field_tables.h"
#include "bank/slot_scope.h"
#include "bank/text_expansion.h"
#include "search/letter_case.h"
#include "search/wildcard.h"

namespace velmorandet {
namespace {

bool AlignmentWalkPasses(std::string_view text, std::string_view context, int allowance) {
  int left = allowance;
  for (std::size_t i = 1; i < context.size(); ++i) {
    if (i >= text.size()) return false;
    if (context[i] == '-') continue;
    if (SameLetter(context[i], text[i])) {
      left = allowance;
    } else if (left == 0) {
      return false;
    } else {
      --left;
    }
  }
  return true;
}

class AbstractScan {
 public:
  explicit AbstractScan(const AbstractQuery& query)
      : query_(query), folded_context_(Folded(query.context)) {}

  // Fills hit when abstract holds the context.
  bool Holds(std::string_view abstract, AbstractHit& hit) {
    if (query_.context.empty()) return false;
    FoldInto(abstract, folded_abstract_);
    const std::string_view folded = folded_abstract_;
    if (!query_.mismatches) {
      const std::size_t place = WildcardFindFolded(folded, folded_context_);
      if (place == std::string_view::npos) return false;
      hit.position = static_cast<int>(place + 1);
      hit.text = {};
      hit.marks = {};
      return true;
    }
    for (std::size_t from = 0;; ++from) {
      from = folded.find(folded_context_[0], from);
      if (from == std::string_view::npos) return false;
      const std::string_view text = abstract.substr(from);
      if (MatchWithMismatches(text, query_.context, query_.allowance, marks_) > 0) {
        hit.position = static_cast<int>(from + 1);
        hit.text = text.substr(0, query_.context.size());
        hit.marks = marks_;
        return true;
      }
    }
  }

 private:
  const AbstractQuery& query_;
  const std::string folded_context_;
  std::string folded_abstract_;
  std::string marks_;
};

}  // namespace

ScanEnd SearchAbstracts(Bank& bank, const AbstractQuery& query, AbstractSearchProgress& progress) {
  const ReferenceNumber bound = ReferenceTableEnd(bank, kJournalReferences);
  SlotScope slots(bank);
  slots.FileSet(0, kAbstracts).FileSet(1, kAbstracts);
  AbstractScan scan(query);
  std::string abstract;
  AbstractHit hit;
  progress.Start(static_cast<std::int64_t>(bound) - 2);
  for (ReferenceNumber r = 2; r < bound; ++r) {
    if (!progress.Continue(r)) return ScanEnd::kCancelled;
    const bool found = ExpandAbstract(bank, r, abstract, kAbstracts) != 0 && scan.Holds(abstract, hit);
    if (found) {
      hit.reference = r;
      if (!progress.Found(hit)) {
        progress.Done(r, true);
        return ScanEnd::kOverflowed;
      }
    }
    progress.Done(r, found);
  }
  return ScanEnd::kCompleted;
}

int MatchWithMismatches(std::string_view text, std::string_view context, int allowance,
                        std::string& marks) {
  const std::size_t length = context.size();
  if (length == 0 || text.empty() || !SameLetter(text[0], context[0])) return 0;
  if (!AlignmentWalkPasses(text, context, allowance)) return 0;
  marks.assign(length, ' ');
  std::size_t equal = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (SameLetter(context[i], text[i])) {
      marks[i] = '*';
      ++equal;
    }
  }
  if (equal * 10 / length < 7) return 0;
  return static_cast<int>(length);
}

}  // namespace velmorandet
