#include "search/publication_year.h"

namespace velmorandet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int> PublicationYear(std::string_view journal) {
  const std::size_t close = journal.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  const std::size_t open = journal.rfind('(', close);
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view inside = journal.substr(open + 1, close - open - 1);
  std::size_t i = 0;
  while (i < inside.size()) {
    if (!IsDigit(inside[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < inside.size() && IsDigit(inside[end])) ++end;
    if (end - i == 4) {
      int year = 0;
      for (std::size_t k = i; k < end; ++k) year = year * 10 + (inside[k] - '0');
      return year;
    }
    i = end;
  }
  return std::nullopt;
}

}  // namespace velmorandet
