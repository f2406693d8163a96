#include "formats/author_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/text_util.h"

namespace velmorandet {
namespace {

constexpr std::size_t kMostInitialsLetters = 3;  // "JMA": a given name written as initials

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

std::vector<std::string_view> SplitOn(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    if (end != 0 && !text.empty()) parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "J.M." or "K." (capitals each followed by a full stop).
bool IsDottedInitials(std::string_view part) {
  if (part.size() < 2) return false;
  for (std::size_t i = 0; i < part.size(); i += 2) {
    if (!IsUpper(part[i]) || i + 1 >= part.size() || part[i + 1] != '.') return false;
  }
  return true;
}

// One initial or several of a name written surname first: "V", "V.", "J.M.", "K.-J.".
bool IsInitialsWord(std::string_view word) {
  if (word.size() == 1) return IsUpper(word[0]);
  const std::vector<std::string_view> parts = SplitOn(word, '-');
  if (parts.empty() || word.front() == '-' || word.back() == '-' ||
      word.find("--") != std::string_view::npos) {
    return false;
  }
  return std::all_of(parts.begin(), parts.end(), IsDottedInitials);
}

// The initials of one hyphen-free part of a given name; first says whether it starts the name.
std::string InitialsOfPart(std::string_view part, bool first) {
  std::string initials;
  const bool capitals_only =
      part.size() <= kMostInitialsLetters && std::all_of(part.begin(), part.end(), IsUpper);
  if (IsDottedInitials(part) || capitals_only) {
    for (const char c : part) {
      if (IsUpper(c)) initials += std::string{c, '.'};
    }
    return initials;
  }
  const auto letter = std::find_if(part.begin(), part.end(), IsLetter);
  if (letter == part.end() || (!first && IsLower(*letter))) return "";
  return std::string{Upper(*letter), '.'};
}

}  // namespace

std::string InitialsOf(std::string_view given) {
  std::string initials;
  for (const std::string_view word : SplitOn(given, ' ')) {
    // "J.M." is one word, "J. M." two.
    std::string of_word;
    bool first = true;
    for (const std::string_view part : SplitOn(word, '-')) {
      const std::string of_part = InitialsOfPart(part, first);
      first = false;
      if (of_part.empty()) continue;
      if (!of_word.empty()) of_word += '-';
      of_word += of_part;
    }
    initials += of_word;
  }
  return initials;
}

bool IsNameSuffix(std::string_view word) {
  static constexpr std::array<std::string_view, 10> kSuffixes = {"Jr",  "Jr.", "Sr",  "Sr.", "II",
                                                                 "III", "IV",  "2nd", "3rd", "4th"};
  return std::find(kSuffixes.begin(), kSuffixes.end(), word) != kSuffixes.end();
}

std::string BankAuthorText(const PersonName& name) {
  std::string text = NormalizeSpace(name.surname);
  if (text.empty()) return "";
  std::string suffix = NormalizeSpace(name.suffix);
  if (suffix == "Jr" || suffix == "Sr") suffix += '.';
  if (!suffix.empty()) text += " " + suffix;
  const std::string initials = InitialsOf(NormalizeSpace(name.given));
  if (!initials.empty()) text += " " + initials;
  return text;
}

bool SplitSurnameFirst(std::string_view text, PersonName* name) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  name->surname = Trim(text.substr(0, comma));
  std::string_view rest = text.substr(comma + 1);
  const std::size_t second = rest.find(',');
  name->given = Trim(rest.substr(0, second));
  name->suffix = second == std::string_view::npos ? "" : Trim(rest.substr(second + 1));
  return true;
}

bool SplitSurnameInitials(std::string_view text, PersonName* name) {
  std::vector<std::string_view> words = SplitOn(text, ' ');
  std::string_view suffix;
  if (words.size() >= 3 && IsNameSuffix(words.back())) {
    suffix = words.back();
    words.pop_back();
  }
  std::size_t first_initial = words.size();
  while (first_initial > 0 && IsInitialsWord(words[first_initial - 1])) --first_initial;
  if (first_initial == words.size() || first_initial == 0) return false;
  const bool surname_has_lower_case = std::any_of(
      words.begin(), words.begin() + static_cast<std::ptrdiff_t>(first_initial),
      [](std::string_view word) { return std::any_of(word.begin(), word.end(), IsLower); });
  if (!surname_has_lower_case) return false;
  PersonName split;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string& part = i < first_initial ? split.surname : split.given;
    if (!part.empty()) part += ' ';
    part += words[i];
  }
  split.suffix = suffix;
  *name = std::move(split);
  return true;
}

PersonName SplitMedlineShortName(std::string_view text) {
  std::vector<std::string_view> words = SplitOn(text, ' ');
  PersonName name;
  if (words.size() >= 3 && IsNameSuffix(words.back())) {
    name.suffix = words.back();
    words.pop_back();
  }
  const bool initials =
      words.size() >= 2 && std::all_of(words.back().begin(), words.back().end(), IsUpper);
  std::string surname;
  for (std::size_t i = 0; i + (initials ? 1 : 0) < words.size(); ++i) {
    if (!surname.empty()) surname += ' ';
    surname += words[i];
  }
  name.surname = std::move(surname);
  if (initials) {
    for (const char c : words.back()) name.given += std::string{c, '.'};
  }
  return name;
}

bool SplitBankAuthor(std::string_view text, PersonName* name) {
  std::vector<std::string_view> words = SplitOn(text, ' ');
  if (words.size() < 2) return false;
  std::string_view initials = words.back();
  for (const std::string_view part : SplitOn(initials, '-')) {
    if (!IsDottedInitials(part)) return false;
  }
  if (initials.front() == '-' || initials.back() == '-' ||
      initials.find("--") != std::string_view::npos) {
    return false;
  }
  words.pop_back();
  name->given = initials;
  name->suffix.clear();
  if (words.size() >= 2 && IsNameSuffix(words.back())) {
    name->suffix = words.back();
    words.pop_back();
  }
  name->surname.clear();
  for (const std::string_view word : words) {
    if (!name->surname.empty()) name->surname += ' ';
    name->surname += word;
  }
  return true;
}

}  // namespace velmorandet
