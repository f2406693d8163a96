#include "formats/journal_reference.h"

#include <algorithm>

#include "base/text_util.h"

namespace velmorandet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Plain(std::string_view part) { return NormalizeSpace(part) == part; }

// The year of a trailing "(1999)", taken off *rest with the blank before it.
std::string TakeYear(std::string_view* rest) {
  if (rest->size() < 6 || rest->back() != ')' || (*rest)[rest->size() - 6] != '(') return "";
  const std::string_view year = rest->substr(rest->size() - 5, 4);
  if (!std::all_of(year.begin(), year.end(), IsDigit)) return "";
  rest->remove_suffix(6);
  if (!rest->empty() && rest->back() == ' ') rest->remove_suffix(1);
  return std::string(year);
}

}  // namespace

std::string ComposeJournalReference(const JournalParts& parts) {
  std::string text = parts.journal;
  const bool located = !parts.volume.empty() || !parts.pages.empty();
  if (located) {
    if (!text.empty()) text += ' ';
    text += parts.volume;
    if (!parts.volume.empty() && !parts.pages.empty()) text += ':';
    text += parts.pages;
  }
  if (!parts.year.empty()) {
    if (!text.empty() && !located) text += ' ';
    text += "(" + parts.year + ")";
  }
  return text;
}

std::string PageRange(std::string_view first, std::string_view last) {
  std::string pages(first);
  if (!last.empty() && last != first) {
    if (!pages.empty()) pages += '-';
    pages += last;
  }
  return pages;
}

JournalParts SplitJournalReference(std::string_view text) {
  JournalParts parts;
  std::string_view rest = text;
  parts.year = TakeYear(&rest);
  std::size_t volume_start =
      std::string_view::npos;  // where "volume:pages" or the last word starts
  const std::size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos) {
    const std::size_t blank = rest.rfind(' ', colon);
    volume_start = blank == std::string_view::npos ? 0 : blank + 1;
    parts.volume = rest.substr(volume_start, colon - volume_start);
    parts.pages = rest.substr(colon + 1);
  } else {
    const std::size_t blank = rest.rfind(' ');
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    const std::string_view last = rest.substr(start);
    if (!last.empty() &&
        std::all_of(last.begin(), last.end(), [](char c) { return IsDigit(c) || c == '-'; })) {
      volume_start = start;
      (last.find('-') == std::string_view::npos ? parts.volume : parts.pages) = last;
    }
  }
  if (volume_start != std::string_view::npos) {
    parts.journal = rest.substr(0, volume_start == 0 ? 0 : volume_start - 1);
  } else {
    parts.journal = rest;
  }
  const bool plain = Plain(parts.journal) && Plain(parts.volume) && Plain(parts.pages);
  if (!plain || ComposeJournalReference(parts) != text) {
    parts = JournalParts();
    parts.journal = text;
  }
  return parts;
}

}  // namespace velmorandet
