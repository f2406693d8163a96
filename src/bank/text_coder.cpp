#include "bank/text_coder.h"

#include "bank/word_tables.h"
#include "base/byte_ranges.h"

namespace velmorandet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsVolume(std::string_view word) {
  return (!word.empty() && IsDigit(word[0])) || (word.size() > 1 && word[0] == '(' && IsDigit(word[1]));
}

}  // namespace

bool StorableText(std::string_view text) {
  if (AllBytesWithin(text, 1, 126)) return true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || (byte >= 127 && byte != 254)) return false;
  }
  return true;
}

WordCoder::WordCoder(FieldKind kind) : nodes_(1) {
  const std::vector<std::string_view>& table = WordTable(kind);
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::size_t node = 0;
    for (const char c : table[i]) {
      const auto byte = static_cast<unsigned char>(c);
      if (nodes_[node].next[byte] == 0) {
        nodes_[node].next[byte] = static_cast<std::int16_t>(nodes_.size());
        nodes_.emplace_back();
      }
      node = static_cast<std::size_t>(nodes_[node].next[byte]);
    }
    if (node != 0 && nodes_[node].entry < 0) nodes_[node].entry = static_cast<std::int16_t>(i);
  }
  may_start_.assign(std::size_t{1} << 16, 0);
  for (std::size_t first = 0; first < 128; ++first) {
    const auto child = static_cast<std::size_t>(nodes_[0].next[first]);
    if (child == 0) continue;
    const bool one_byte_entry = nodes_[child].entry >= 0;
    for (std::size_t second = 0; second < 256; ++second) {
      const bool longer = second < 128 && nodes_[child].next[second] != 0;
      may_start_[first << 8 | second] = one_byte_entry || longer ? 1 : 0;
    }
  }
}

bool WordCoder::MayStartEntry(std::string_view text, std::size_t at) const {
  const auto first = static_cast<unsigned char>(text[at]);
  const unsigned char second = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  return may_start_[first << 8 | second] != 0;
}

std::size_t WordCoder::AppendOne(std::string_view text, std::size_t i, std::string& code) const {
  int entry = -1;
  std::size_t entry_length = 0;
  std::size_t node = 0;
  for (std::size_t j = i; j < text.size(); ++j) {
    const auto byte = static_cast<unsigned char>(text[j]);
    if (byte >= 128 || nodes_[node].next[byte] == 0) break;
    node = static_cast<std::size_t>(nodes_[node].next[byte]);
    if (nodes_[node].entry >= 0) {
      entry = nodes_[node].entry;
      entry_length = j - i + 1;
    }
  }
  if (entry < 0) {
    code.push_back(text[i]);
    return 1;
  }
  code.push_back(static_cast<char>(127 + entry));
  return entry_length;
}

std::size_t WordCoder::Append(std::string_view text, std::string& code,
                              std::size_t max_code) const {
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < text.size() && written < max_code) {
    // Bytes where no entry starts stand for themselves: copied as one run.
    std::size_t run_end = i;
    while (run_end < text.size() && run_end - i < max_code - written &&
           !MayStartEntry(text, run_end)) {
      ++run_end;
    }
    code.append(text.data() + i, run_end - i);
    written += run_end - i;
    i = run_end;
    if (i == text.size() || written == max_code) break;
    i += AppendOne(text, i, code);
    ++written;
  }
  return i;
}

std::string_view JournalNameOf(std::string_view journal_reference) {
  std::size_t i = 0;
  while (i < journal_reference.size()) {
    while (i < journal_reference.size() && journal_reference[i] == ' ') ++i;
    std::size_t end = i;
    while (end < journal_reference.size() && journal_reference[end] != ' ') ++end;
    if (StartsVolume(journal_reference.substr(i, end - i))) {
      std::string_view name = journal_reference.substr(0, i);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      if (name.size() > kMaxJournalNameLength) return {};
      return name;
    }
    i = end;
  }
  return {};
}

}  // namespace velmorandet
