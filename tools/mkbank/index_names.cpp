#include "mkbank/index_names.h"

#include <algorithm>

#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

constexpr std::size_t kSurnameLetters = 5;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first word of the author that starts with a capital letter, as upper-case letters.
std::string Surname(std::string_view author) {
  std::size_t i = 0;
  while (i < author.size()) {
    while (i < author.size() && author[i] == ' ') ++i;
    std::size_t end = i;
    while (end < author.size() && author[end] != ' ') ++end;
    const std::string_view word = author.substr(i, end - i);
    if (!word.empty() && IsUpper(word[0])) {
      std::string letters;
      for (const char c : word) {
        if (IsUpper(c)) letters.push_back(c);
        if (IsLower(c)) letters.push_back(FoldLetter(c));
      }
      return letters;
    }
    i = end;
  }
  return "";
}

// The last two digits of the last four-digit number from 1900 to 2099 in the text, or "".
std::string YearDigits(std::string_view journal) {
  std::string year;
  std::size_t i = 0;
  while (i < journal.size()) {
    if (!IsDigit(journal[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < journal.size() && IsDigit(journal[end])) ++end;
    const std::string_view number = journal.substr(i, end - i);
    if (number.size() == 4 && (number.substr(0, 2) == "19" || number.substr(0, 2) == "20")) {
      year = std::string(number.substr(2));
    }
    i = end;
  }
  return year;
}

// 1 -> "A", 26 -> "Z", 27 -> "AA", ...
std::string LetterSuffix(long n) {
  std::string suffix;
  while (n > 0) {
    --n;
    suffix.insert(suffix.begin(), static_cast<char>('A' + n % 26));
    n /= 26;
  }
  return suffix;
}

}  // namespace

std::string IndexNameBase(const SourceReference& ref) {
  std::string surname = ref.authors.empty() ? "" : Surname(ref.authors.front());
  if (surname.empty()) surname = "REF";
  const std::string year = YearDigits(ref.journal);
  const std::size_t letters = year.empty() ? kSurnameLetters + 2 : kSurnameLetters;
  return surname.substr(0, letters) + year;
}

namespace {

// The name in 7 bits per character, the first one highest; none when it is longer than 9 or has
// a byte from 128 on (names hold no 0 byte, so the zeros of a short name stand for nothing).
bool Packed(std::string_view name, std::uint64_t* packed) {
  if (name.size() > kIndexNameLength) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kIndexNameLength; ++i) {
    const auto byte = i < name.size() ? static_cast<std::uint8_t>(name[i]) : std::uint8_t{0};
    if (byte >= 128) return false;
    value = value << 7 | byte;
  }
  *packed = value;
  return true;
}

}  // namespace

void CompactNameSet::Add(std::string_view name) {
  std::uint64_t packed = 0;
  if (Packed(name, &packed)) {
    packed_.push_back(packed);
  } else {
    others_.emplace(name);
  }
}

void CompactNameSet::Seal() {
  std::sort(packed_.begin(), packed_.end());
  packed_.erase(std::unique(packed_.begin(), packed_.end()), packed_.end());
}

bool CompactNameSet::Contains(std::string_view name) const {
  std::uint64_t packed = 0;
  if (Packed(name, &packed)) return std::binary_search(packed_.begin(), packed_.end(), packed);
  return others_.count(std::string(name)) != 0;
}

std::string IndexNameAllocator::Allocate(const std::string& base) {
  if (Take(base)) return base;
  long& n = next_suffix_[base];
  for (;;) {
    const std::string suffix = LetterSuffix(++n);
    const std::size_t keep =
        suffix.size() >= kIndexNameLength ? 0 : std::min(base.size(), kIndexNameLength - suffix.size());
    std::string name = base.substr(0, keep) + suffix;
    if (Take(name)) return name;
  }
}

bool IndexNameAllocator::Take(const std::string& name) {
  return !(also_taken_ && also_taken_(name)) && taken_.Insert(name);
}

bool IdSet::Insert(std::string_view id) {
  if (starts_.empty()) starts_.push_back(0);
  if (starts_.size() * 2 > slots_.size()) Grow();
  const std::size_t at = SlotOf(id);
  if (slots_[at] != 0) return false;
  text_.append(id);
  starts_.push_back(text_.size());
  slots_[at] = static_cast<std::uint32_t>(starts_.size() - 1);
  return true;
}

bool IdSet::Contains(std::string_view id) const {
  return !slots_.empty() && slots_[SlotOf(id)] != 0;
}

// The slot that holds id, or the free one where it would go.
std::size_t IdSet::SlotOf(std::string_view id) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = std::hash<std::string_view>()(id) & mask;
  while (slots_[at] != 0 && At(slots_[at] - 1) != id) at = (at + 1) & mask;
  return at;
}

std::string_view IdSet::At(std::uint32_t k) const {
  return std::string_view(text_).substr(starts_[k], starts_[k + 1] - starts_[k]);
}

void IdSet::Grow() {
  slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t k = 0; k + 1 < starts_.size(); ++k) {
    std::size_t at = std::hash<std::string_view>()(At(k)) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = k + 1;
  }
}

std::vector<std::string> IndexNamesOf(const std::vector<SourceReference>& refs) {
  IndexNameAllocator allocator;
  for (const SourceReference& ref : refs) {
    if (!ref.id.empty()) allocator.Reserve(ref.id);
  }
  std::vector<std::string> names;
  names.reserve(refs.size());
  for (const SourceReference& ref : refs) {
    names.push_back(ref.id.empty() ? allocator.Allocate(IndexNameBase(ref)) : ref.id);
  }
  return names;
}

}  // namespace velmorandet
