#include "search/reference_text.h"

#include <algorithm>
#include <cstdio>

#include "bank/field_kind.h"
#include "bank/text_expansion.h"
#include "base/text_util.h"

namespace velmorandet {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kWrapColumn = 78;

enum Mark { kMarkIndex, kMarkAuthors, kMarkTitle, kMarkJournal, kMarkKeywords, kMarkAbstract };

bool IsBreakCharacter(char c) { return c == ' ' || c == ',' || c == '.' || c == '-'; }

// The texts joined: each but the last followed by separator, the last by terminator.
std::string JoinTexts(const std::vector<std::string>& texts, std::string_view separator,
                      std::string_view terminator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    joined += texts[i];
    joined += i + 1 < texts.size() ? separator : terminator;
  }
  return joined;
}

// Authors as a paper's reference list gives them: "A, B and C".
std::string JoinPaperAuthors(const std::vector<std::string>& authors) {
  std::string joined;
  for (std::size_t i = 0; i < authors.size(); ++i) {
    joined += authors[i];
    if (i + 2 < authors.size()) joined += ", ";
    if (i + 2 == authors.size()) joined += " and ";
  }
  return joined;
}

// The value of a single-valued field, or nullopt when the reference has none.
std::optional<std::string> SingleText(std::vector<std::string> texts) {
  if (texts.empty()) return std::nullopt;
  return std::move(texts.front());
}

std::string IdLine(const ReferenceTexts& texts) {
  const std::string name = WithoutControlBytes(texts.index_name.value_or(""));
  char line[64];
  std::snprintf(line, sizeof line, "ID   %-15.15s   (Velmorandet bank N %ld)", name.c_str(),
                static_cast<long>(texts.number));
  return line;
}

}  // namespace

ReferenceTexts ReadReferenceTexts(const Bank& bank, std::int32_t r, std::span<std::int32_t> pointers,
                                  const LineFieldMarks& fields, bool with_cc) {
  ReferenceTexts texts;
  texts.number = r;
  BankView view(bank);
  const auto values = [&](FieldKind kind) { return FieldValueTexts(view, r, kind, pointers); };
  texts.has_index_field = bank.FieldPresent(kIndexNames);
  texts.has_authors_field = bank.FieldPresent(kAuthors);
  texts.has_titles_field = bank.FieldPresent(kTitles);
  texts.has_journals_field = bank.FieldPresent(kJournalReferences);
  texts.has_keywords_field = bank.FieldPresent(kKeywords);
  texts.has_abstracts_field = bank.FieldPresent(kAbstracts);
  if (fields[kMarkIndex] && texts.has_index_field) {
    texts.index_name = SingleText(values(kIndexNames));
  }
  if (fields[kMarkAuthors] && texts.has_authors_field) texts.authors = values(kAuthors);
  if (fields[kMarkTitle] && texts.has_titles_field) texts.title = SingleText(values(kTitles));
  if (fields[kMarkJournal] && texts.has_journals_field) {
    texts.journal = SingleText(values(kJournalReferences));
  }
  if (fields[kMarkKeywords] && texts.has_keywords_field) texts.keywords = values(kKeywords);
  if (fields[kMarkAbstract] && texts.has_abstracts_field) {
    texts.abstract = ReferenceAbstract(view, r);
  }
  if (with_cc && bank.FieldPresent(kCcField)) texts.cc = SingleText(values(kCcField));
  return texts;
}

std::string FormatLineReference(const ReferenceTexts& texts, const LineFieldMarks& marks) {
  std::string out;
  if (marks[kMarkIndex] && texts.has_index_field) {
    out += IdLine(texts);
    out += kLineEnd;
  }
  if (marks[kMarkAuthors] && texts.has_authors_field && !texts.authors.empty()) {
    AppendWrappedField(out, "RA   ", JoinTexts(texts.authors, ", ", ";"));
  }
  if (marks[kMarkTitle] && texts.has_titles_field && texts.title) {
    AppendWrappedField(out, "RT   ", *texts.title);
  }
  if (marks[kMarkJournal] && texts.has_journals_field && texts.journal) {
    AppendWrappedField(out, "RL   ", *texts.journal);
  }
  if (marks[kMarkKeywords] && texts.has_keywords_field && !texts.keywords.empty()) {
    AppendWrappedField(out, "KW   ", JoinTexts(texts.keywords, "; ", ""));
  }
  if (marks[kMarkAbstract] && texts.has_abstracts_field && !texts.abstract.empty()) {
    AppendWrappedField(out, "AB ", texts.abstract);
  }
  out += "//";
  out += kLineEnd;
  return out;
}

std::string FormatPaperReference(const ReferenceTexts& texts) {
  std::string out;
  if (texts.has_authors_field && !texts.authors.empty()) {
    AppendWrappedField(out, "", JoinPaperAuthors(texts.authors));
  }
  if (texts.has_titles_field && texts.title) {
    std::string title = *texts.title;
    std::erase(title, '"');
    AppendWrappedField(out, "   ", title);
  }
  if (texts.has_journals_field && texts.journal) AppendWrappedField(out, "   ", *texts.journal);
  out += kLineEnd;
  return out;
}

void AppendWrappedField(std::string& out, std::string_view prefix, std::string_view text) {
  if (HasControlBytes(text)) {
    AppendWrappedField(out, prefix, WithoutControlBytes(text));
    return;
  }
  const std::size_t p = prefix.size();
  const std::size_t width = p < kWrapColumn ? kWrapColumn - p : 1;
  const std::string continuation_lead(p, ' ');
  std::string_view lead = prefix;
  std::string_view rest = text;
  for (;;) {
    out += lead;
    std::size_t cut = rest.size();
    if (rest.size() > width) {
      std::size_t i = width;
      while (i > 0 && !IsBreakCharacter(rest[i])) --i;
      if (i > 0) cut = i + 1;
    }
    out += rest.substr(0, cut);
    out += kLineEnd;
    rest.remove_prefix(cut);
    if (rest.empty()) return;
    lead = continuation_lead;
  }
}

}  // namespace velmorandet
