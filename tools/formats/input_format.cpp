#include "formats/input_format.h"

#include <array>
#include <utility>

#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

constexpr std::size_t kXmlHeadBytes = 1024;

constexpr std::array<std::pair<std::string_view, ReferenceFormat>, 10> kFormatNames = {{
    {"lines", ReferenceFormat::kLines},
    {"line", ReferenceFormat::kLines},
    {"bibtex", ReferenceFormat::kBibtex},
    {"bib", ReferenceFormat::kBibtex},
    {"ris", ReferenceFormat::kRis},
    {"medline", ReferenceFormat::kMedline},
    {"nbib", ReferenceFormat::kMedline},
    {"pubmed", ReferenceFormat::kMedline},
    {"pubmed-xml", ReferenceFormat::kPubmedXml},
    {"xml", ReferenceFormat::kPubmedXml},
}};

bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

// The text from its first character that is not white space.
std::string_view FirstText(std::string_view text) {
  while (!text.empty() && IsBlankOrLineEnd(text.front())) text.remove_prefix(1);
  return text;
}

bool IsPubmedXml(std::string_view head) {
  head = head.substr(0, kXmlHeadBytes);
  return head.find("<PubmedArticleSet") != std::string_view::npos ||
         head.find("<MedlineCitationSet") != std::string_view::npos;
}

// "@article{" or "@string (" and the like.
bool StartsWithBibtexEntry(std::string_view text) {
  if (text.empty() || text.front() != '@') return false;
  std::size_t i = 1;
  while (i < text.size() && IsLetter(text[i])) ++i;
  if (i == 1) return false;
  while (i < text.size() && IsBlankOrLineEnd(text[i])) ++i;
  return i < text.size() && (text[i] == '{' || text[i] == '(');
}

// A line of the line format: one of its codes and a blank, or "//".
bool StartsWithLineCode(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kCodes = {"ID", "RA", "RT", "RL",
                                                             "KW", "AB", "CC"};
  if (text.substr(0, 2) == "//") return true;
  if (text.size() < 3 || text[2] != ' ') return false;
  for (const std::string_view code : kCodes) {
    if (text.substr(0, 2) == code) return true;
  }
  return false;
}

std::optional<ReferenceFormat> FormatOfContent(std::string_view head) {
  const std::string_view text = FirstText(WithoutByteOrderMark(head));
  if (text.substr(0, 6) == "PMID- ") return ReferenceFormat::kMedline;
  if (IsPubmedXml(text)) return ReferenceFormat::kPubmedXml;
  if (StartsWithBibtexEntry(text)) return ReferenceFormat::kBibtex;
  if (text.substr(0, 6) == "TY  - ") return ReferenceFormat::kRis;
  if (StartsWithLineCode(text)) return ReferenceFormat::kLines;
  return std::nullopt;
}

std::string LowerExtension(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  return LowerAscii(file_name.substr(dot + 1));
}

}  // namespace

const char* ReferenceFormatName(ReferenceFormat format) {
  switch (format) {
    case ReferenceFormat::kLines:
      return "lines";
    case ReferenceFormat::kBibtex:
      return "bibtex";
    case ReferenceFormat::kRis:
      return "ris";
    case ReferenceFormat::kMedline:
      return "medline";
    case ReferenceFormat::kPubmedXml:
      return "pubmed-xml";
  }
  return "lines";
}

std::optional<ReferenceFormat> ParseReferenceFormat(std::string_view name) {
  for (const auto& [known, format] : kFormatNames) {
    if (known == name) return format;
  }
  return std::nullopt;
}

std::optional<ReferenceFormat> DetectInputFormat(std::string_view file_name,
                                                 std::string_view head) {
  if (const auto format = FormatOfContent(head)) return format;
  const std::string extension = LowerExtension(file_name);
  if (extension == "bib") return ReferenceFormat::kBibtex;
  if (extension == "ris") return ReferenceFormat::kRis;
  if (extension == "nbib" || extension == "medline") return ReferenceFormat::kMedline;
  if (extension == "xml" && IsPubmedXml(head)) return ReferenceFormat::kPubmedXml;
  if (extension == "txt" || extension == "dat") return ReferenceFormat::kLines;
  return std::nullopt;
}

}  // namespace velmorandet
