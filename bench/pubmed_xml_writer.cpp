// velmorandet_pubmed_xml_writer BANK OUT: writes the references of a bank as PubMed XML, the one
// format velmorandet-export does not write, for the format benchmark (bench/formats_bench).
// Each reference becomes a PubmedArticle as PubMed lays it out: PMID (its reference number when
// the cc field names none), journal, title, pages, abstract, authors, keywords.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/field_tables.h"
#include "formats/author_names.h"
#include "formats/journal_reference.h"
#include "formats/reference_writer.h"
#include "search/reference_text.h"

namespace velmorandet {
namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

void Element(std::string& xml, const char* name, std::string_view text) {
  if (text.empty()) return;
  xml += std::string("<") + name + ">" + Escaped(text) + "</" + name + ">";
}

std::string PmidOf(const ReferenceTexts& texts) {
  const std::string cc = texts.cc.value_or("");
  if (cc.starts_with("PMID ")) return cc.substr(5, cc.find(';') - 5);
  return std::to_string(30000000 + texts.number);
}

std::string ArticleOf(const ReferenceTexts& texts) {
  const JournalParts journal = SplitJournalReference(texts.journal.value_or(""));
  std::string xml = "<PubmedArticle><MedlineCitation Status=\"MEDLINE\" Owner=\"NLM\">";
  xml += "<PMID Version=\"1\">" + PmidOf(texts) + "</PMID><Article PubModel=\"Print\">";
  xml += "<Journal><JournalIssue CitedMedium=\"Print\">";
  Element(xml, "Volume", journal.volume);
  xml += "<PubDate>";
  Element(xml, "Year", journal.year);
  xml += "</PubDate></JournalIssue>";
  Element(xml, "Title", journal.journal);
  Element(xml, "ISOAbbreviation", journal.journal);
  xml += "</Journal>";
  Element(xml, "ArticleTitle", texts.title.value_or(""));
  if (!journal.pages.empty()) {
    xml += "<Pagination>";
    Element(xml, "MedlinePgn", journal.pages);
    xml += "</Pagination>";
  }
  if (!texts.abstract.empty()) {
    xml += "<Abstract>";
    Element(xml, "AbstractText", texts.abstract);
    xml += "</Abstract>";
  }
  xml += "<AuthorList CompleteYN=\"Y\">";
  for (const std::string& author : texts.authors) {
    xml += "<Author ValidYN=\"Y\">";
    PersonName name;
    if (SplitBankAuthor(author, &name)) {
      Element(xml, "LastName", name.surname);
      Element(xml, "Initials", name.given);
      Element(xml, "Suffix", name.suffix);
    } else {
      Element(xml, "CollectiveName", author);
    }
    xml += "</Author>";
  }
  xml += "</AuthorList></Article>";
  if (!texts.keywords.empty()) {
    xml += "<KeywordList Owner=\"NOTNLM\">";
    for (const std::string& keyword : texts.keywords) Element(xml, "Keyword", keyword);
    xml += "</KeywordList>";
  }
  xml += "</MedlineCitation></PubmedArticle>\n";
  return xml;
}

int Run(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmorandet_pubmed_xml_writer BANK OUT\n");
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  std::string error;
  const std::unique_ptr<Bank> opened = Bank::Open(dir, &error);
  if (opened == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const Bank& bank = *opened;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PubmedArticleSet>\n", out);
  std::vector<std::int32_t> pointers;
  const std::int32_t bound = ReadReferenceBound(bank);
  for (std::int32_t r = 2; r < bound; ++r) {
    const std::string xml = ArticleOf(ReadWholeReference(bank, r, &pointers));
    std::fwrite(xml.data(), 1, xml.size(), out);
  }
  std::fputs("</PubmedArticleSet>\n", out);
  return std::fclose(out) == 0 ? 0 : 2;
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) { return velmorandet::Run(argc, argv); }
