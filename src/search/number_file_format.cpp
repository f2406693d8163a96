#include "search/number_file_format.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "bank/conversion.h"
#include "bank/dictionary.h"
#include "bank/field_tables.h"
#include "bank/text_expansion.h"

namespace velmorandet {
namespace {

constexpr int kFieldWidth = 12;
constexpr int kFieldsPerLine = 80 / kFieldWidth;
constexpr const char* kLineEnd = "\r\n";
// Longest token the reader takes; a longer one is read as an empty token, which is neither a
// number nor an index name (no real number or index name is that long, and cutting one could
// make it read as a different one).
constexpr std::size_t kMaxTokenLength = 64;

// Writes the entries with a line break before the 1st, 7th, 13th ... entry and one at the end.
template <typename Entry, typename FormatEntry>
std::string FormatPart(std::span<const Entry> entries, FormatEntry format_entry) {
  std::string text(1, ' ');
  text += std::to_string(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i % kFieldsPerLine == 0) text += kLineEnd;
    text += format_entry(entries[i]);
  }
  text += kLineEnd;
  return text;
}

// text padded with blanks on the right to kFieldWidth characters (never cut).
std::string PaddedField(std::string text) {
  if (text.size() < static_cast<std::size_t>(kFieldWidth)) text.resize(kFieldWidth, ' ');
  return text;
}

// A token, or nullopt at the end of the file.
class TokenReader {
 public:
  explicit TokenReader(std::FILE* file) : file_(file) {}

  std::optional<std::string> Next() {
    int c = std::getc(file_);
    while (c != EOF && IsSpace(c)) c = std::getc(file_);
    if (c == EOF) return std::nullopt;
    std::string token;
    bool overlong = false;
    for (; c != EOF && !IsSpace(c); c = std::getc(file_)) {
      if (token.size() < kMaxTokenLength) {
        token += static_cast<char>(c);
      } else {
        overlong = true;
      }
    }
    if (overlong) token.clear();
    return token;
  }

 private:
  static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  std::FILE* file_;
};

// A whole token that is a signed decimal within [low, high].
std::optional<std::int32_t> ParseDecimalToken(const std::optional<std::string>& token,
                                              std::int32_t low, std::int32_t high) {
  if (!token || token->empty()) return std::nullopt;
  std::string_view digits = *token;
  const bool negative = digits[0] == '-';
  if (digits[0] == '-' || digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
      return std::nullopt;
    }
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < low || value > high) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// An index name that can stand as one token in the file.
bool WritableIndexName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= ' ' || c > '~') return false;
  }
  return name != kMissingIndexName;
}

// The index names' dictionary entries of the names: found object and its TextPointer.
struct IndexEntry {
  bool found = false;
  ObjectNumber object = 0;
  TextPointer pointer = 0;
};

std::vector<IndexEntry> IndexEntriesOf(const Bank& bank, const std::vector<std::string>& names) {
  BankView view(bank);
  OpenFileSet(view, 2, kIndexNames);
  std::vector<IndexEntry> entries(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const DictionarySearch search = FindInDictionary(view, kIndexNames, names[i]);
    entries[i] = {search.not_found == 0, search.position, search.scratch};
  }
  return entries;
}

// Without reverse files: one pass over the index reference table, taking for every wanted
// TextPointer the first reference that holds it.
std::optional<std::vector<ReferenceNumber>> ScanForIndexEntries(const Bank& bank, const std::vector<IndexEntry>& entries,
                                                 ScanProgress& progress) {
  std::unordered_map<TextPointer, ReferenceNumber> first_holder;
  for (const IndexEntry& entry : entries) {
    if (entry.found) first_holder.emplace(entry.pointer, 0);
  }
  const ReferenceValues table(bank, kIndexNames);
  std::vector<TextPointer> values;
  std::size_t unresolved = first_holder.size();
  progress.Start(static_cast<std::int64_t>(table.End()) - 2);
  for (ReferenceNumber r = 2; r < table.End() && unresolved > 0; ++r) {
    if (!progress.Continue(r)) return std::nullopt;
    values.clear();
    table.AppendValues(r, values);
    const auto it = values.empty() ? first_holder.end() : first_holder.find(values[0]);
    const bool hit = it != first_holder.end() && it->second == 0;
    if (hit) {
      it->second = r;
      --unresolved;
    }
    progress.Done(r, hit);
  }
  std::vector<ReferenceNumber> references;
  references.reserve(entries.size());
  for (const IndexEntry& entry : entries) {
    references.push_back(entry.found ? first_holder[entry.pointer] : 0);
  }
  return references;
}

}  // namespace

std::string FormatNumberPart(std::span<const ReferenceNumber> numbers) {
  return FormatPart(numbers, [](ReferenceNumber number) { return PaddedField(std::to_string(number)); });
}

std::string FormatIndexPart(const std::vector<std::string>& names) {
  return FormatPart(std::span(names), [](const std::string& name) { return PaddedField(name); });
}

NumberFileContents ReadNumberFileContents(std::FILE* file) {
  NumberFileContents contents;
  TokenReader tokens(file);
  const auto count = ParseDecimalToken(tokens.Next(), 0, std::numeric_limits<std::int16_t>::max());
  if (count) {
    contents.status = NumberFileStatus::kRead;
    for (std::int32_t i = 0; i < *count; ++i) {
      const auto number = ParseDecimalToken(tokens.Next(), std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max());
      if (!number) {
        contents.status = NumberFileStatus::kStructureError;
        break;
      }
      contents.numbers.push_back(*number);
    }
  }
  if (contents.status == NumberFileStatus::kRead) {
    const auto second_count = ParseDecimalToken(tokens.Next(), *count, *count);
    bool complete = second_count.has_value();
    for (std::int32_t i = 0; complete && i < *count; ++i) {
      auto name = tokens.Next();
      complete = name.has_value() && *name != kMissingIndexName;
      if (complete) contents.names.push_back(std::move(*name));
    }
    contents.index_part = complete;
    if (!complete) contents.names.clear();
  }
  if (std::ferror(file)) contents.status = NumberFileStatus::kReadError;
  if (contents.status != NumberFileStatus::kRead) contents.numbers.clear();
  return contents;
}

std::vector<std::string> IndexNamesOf(const Bank& bank, std::span<const ReferenceNumber> references) {
  BankView view(bank);
  std::vector<TextPointer> pointers(references.size(), 0);
  for (std::size_t i = 0; i < references.size(); ++i) {
    if (FieldValuesOfReference(view, references[i], std::span(&pointers[i], 1), kIndexNames) != 1) {
      pointers[i] = 0;
    }
  }
  std::vector<std::string> names;
  names.reserve(references.size());
  OpenFileSet(view, 2, kIndexNames);
  std::string name;
  for (TextPointer pointer : pointers) {
    name.clear();
    if (pointer != 0) ExpandText(view, kIndexNames, name, pointer);
    names.push_back(WritableIndexName(name) ? name : std::string(kMissingIndexName));
  }
  return names;
}

std::optional<std::vector<ReferenceNumber>> ReferencesOfIndexNames(const Bank& bank,
                                                    const std::vector<std::string>& names,
                                                    ScanProgress& progress) {
  if (bank.ReversePairExists(kIndexNames) == 0) {
    return ScanForIndexEntries(bank, IndexEntriesOf(bank, names), progress);
  }
  std::vector<ReferenceNumber> references;
  references.reserve(names.size());
  for (const std::string& name : names) references.push_back(FindReferenceByIndex(bank, name));
  return references;
}

}  // namespace velmorandet
