#include "formats/bibtex_check.h"

namespace velmorandet {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether an entry ("@" and a name) starts at offset at.
bool EntryStart(std::string_view text, std::size_t at) {
  return text[at] == '@' && at + 1 < text.size() && IsLetter(text[at + 1]);
}

std::string Problem(long line, const std::string& message) {
  return std::to_string(line) + ": " + message;
}

}  // namespace

std::string UnbalancedBibtexEntry(std::string_view text) {
  int depth = 0;
  long line = 1;
  long entry_line = 0;  // 0: outside an entry
  bool line_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (line_start && EntryStart(text, i)) {
      if (depth > 0) {
        return Problem(entry_line,
                       "unbalanced brace: the entry is still open at line " + std::to_string(line));
      }
      entry_line = line;
    }
    if (c == '\n') {
      ++line;
      line_start = true;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r') line_start = false;
    if (entry_line == 0) continue;
    if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
      ++i;  // an escaped character, "\{" included
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth < 0) {
      return Problem(line, "unbalanced brace: \"}\" with no \"{\" open");
    }
  }
  if (depth > 0) return Problem(entry_line, "unbalanced brace: the entry is not closed");
  return "";
}

}  // namespace velmorandet
