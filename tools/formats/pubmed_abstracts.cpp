/*
 * Scans PubMed XML for citations by plain string searches, without building a tree, and collects
 * their structured abstracts by PMID. StructuredPubmedAbstracts walks from citation to citation,
 * ElementContent cuts out the PMID and the abstract, and AbstractSections splits the abstract into
 * its labelled parts. CharacterData turns the cut pieces into plain text as the last step. Until
 * then the functions pass views into the caller's xml, so that text has to stay in place during
 * the call.
 */
#include "formats/pubmed_abstracts.h"

#include <optional>
#include <vector>

#include "formats/field_mapping.h"

namespace velmorandet {
namespace {

constexpr std::string_view kCitationName = "MedlineCitation";
constexpr std::string_view kCitationClose = "</MedlineCitation>";
constexpr std::string_view kSectionName = "AbstractText";
constexpr std::string_view kSectionClose = "</AbstractText>";
// The opening quote belongs to the match, so the label's value starts right after it.
constexpr std::string_view kLabelAttribute = "Label=\"";

// Writes one to four bytes by the size of c; from 0x110000 on it appends nothing. U+00E9 takes the
// two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The character of an entity's name ("amp", "#233", "#xE9"), or 0.
char32_t EntityCharacter(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name.size() < 2 || name[0] != '#') return 0;
  // The prefix decides the base: "#233" and "#xE9" (14 * 16 + 9) both give 233.
  const bool hex = name[1] == 'x' || name[1] == 'X';
  char32_t c = 0;
  for (const char d : name.substr(hex ? 2 : 1)) {
    int digit = -1;
    if (d >= '0' && d <= '9') digit = d - '0';
    if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
    if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
    // The limit is tested before the next digit is added, so c * 16 + 15 still fits in 32 bits
    // however many digits follow.
    if (digit < 0 || c > 0x10FFFF) return 0;
    c = c * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  return c;
}

// The character data of an element's content: markup dropped, entities decoded.
std::string CharacterData(std::string_view content) {
  std::string text;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '<') {
      const std::size_t end = content.find('>', i);
      // A '<' without a '>' drops the rest of the content.
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '&') {
      const std::size_t end = content.find(';', i);
      const char32_t decoded =
          end == std::string_view::npos ? 0 : EntityCharacter(content.substr(i + 1, end - i - 1));
      // An unknown or unclosed entity keeps its '&' and the scan goes on with the next character,
      // so "&foo;" comes out unchanged.
      if (decoded == 0) {
        text.push_back(c);
      } else {
        AppendUtf8(decoded, text);
        i = end;
      }
    } else {
      text.push_back(c);
    }
  }
  return NormalizeSpace(text);
}

// Where the next start tag of element name begins in text from offset from, or npos.
std::size_t FindStartTag(std::string_view text, std::string_view name, std::size_t from) {
  std::string open(1, '<');
  open += name;
  for (std::size_t at = text.find(open, from); at != std::string_view::npos;
       at = text.find(open, at + 1)) {
    const char next = at + open.size() < text.size() ? text[at + open.size()] : '\0';
    // The name must end here, or "Abstract" would stop at "<AbstractText>" and "MedlineCitation"
    // at "<MedlineCitationSet>".
    if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r') return at;
  }
  return std::string_view::npos;
}

// The content of the first <name>...</name> in text, or nullopt.
std::optional<std::string_view> ElementContent(std::string_view text, std::string_view name) {
  const std::size_t start = FindStartTag(text, name, 0);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t content = text.find('>', start);
  std::string close_tag = "</";
  close_tag += name;
  close_tag += '>';
  // When content is npos this search gives npos too, so one test after both searches covers a
  // start tag that is cut off.
  const std::size_t close = text.find(close_tag, content);
  if (content == std::string_view::npos || close == std::string_view::npos) return std::nullopt;
  return text.substr(content + 1, close - content - 1);
}

// The sections of an <Abstract>'s content as "LABEL: text"; *labelled set when one has a label.
std::vector<std::string> AbstractSections(std::string_view abstract, bool* labelled) {
  std::vector<std::string> sections;
  std::size_t at = FindStartTag(abstract, kSectionName, 0);
  while (at != std::string_view::npos) {
    const std::size_t tag_end = abstract.find('>', at);
    // As in ElementContent, a tag_end of npos makes this npos as well. A section without its end
    // stops the loop, and the sections before it are kept.
    const std::size_t close = abstract.find(kSectionClose, tag_end);
    if (tag_end == std::string_view::npos || close == std::string_view::npos) break;
    const std::string_view tag = abstract.substr(at, tag_end - at);
    std::string section;
    if (const std::size_t label = tag.find(kLabelAttribute); label != std::string_view::npos) {
      const std::size_t value = label + kLabelAttribute.size();
      const std::size_t quote = tag.find('"', value);
      section = CharacterData(tag.substr(value, quote - value));
      // An empty label counts as no label: it adds no colon and leaves *labelled alone. *labelled
      // is only ever set to true here, so the caller has to start it at false.
      if (!section.empty()) {
        *labelled = true;
        section += ": ";
      }
    }
    section += CharacterData(abstract.substr(tag_end + 1, close - tag_end - 1));
    sections.push_back(std::move(section));
    at = FindStartTag(abstract, kSectionName, close);
  }
  return sections;
}

}  // namespace

std::map<std::string, std::string> StructuredPubmedAbstracts(std::string_view xml) {
  std::map<std::string, std::string> abstracts;
  std::size_t at = FindStartTag(xml, kCitationName, 0);
  while (at != std::string_view::npos) {
    // A citation without its closing tag runs to the end of the file. It is still read, and the
    // loop then stops because there is no place to go on from.
    const std::size_t end = xml.find(kCitationClose, at);
    const std::string_view citation =
        xml.substr(at, end == std::string_view::npos ? end : end - at);
    const auto pmid = ElementContent(citation, "PMID");
    const auto abstract = ElementContent(citation, "Abstract");
    if (pmid && abstract) {
      bool labelled = false;
      const std::vector<std::string> sections = AbstractSections(*abstract, &labelled);
      // A single section without a label is left out of the map, so a caller that finds no entry
      // cannot conclude that the citation has no abstract.
      if (labelled || sections.size() > 1) {
        std::string text;
        for (const std::string& section : sections) {
          if (!text.empty()) text += ' ';
          text += section;
        }
        // When a PMID comes up again, the later abstract replaces the earlier one.
        abstracts[CharacterData(*pmid)] = text;
      }
    }
    if (end == std::string_view::npos) break;
    at = FindStartTag(xml, kCitationName, end);
  }
  return abstracts;
}

}  // namespace velmorandet
