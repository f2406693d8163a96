#include "genrefs/reference_generator.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "bank/text_coder.h"
#include "formats/line_format_reader.h"

namespace velmorandet {
namespace {

using genrefs::AppendReferenceLines;
using genrefs::AppendWrappedLines;
using genrefs::GeneratedReference;
using genrefs::ReferenceGenerator;

constexpr int kSample = 3000;

std::vector<GeneratedReference> Generate(std::uint64_t seed, int count) {
  ReferenceGenerator generator(seed);
  std::vector<GeneratedReference> refs(static_cast<std::size_t>(count));
  for (GeneratedReference& ref : refs) generator.Next(ref);
  return refs;
}

bool SameReference(const GeneratedReference& a, const GeneratedReference& b) {
  return a.id == b.id && a.authors == b.authors && a.title == b.title && a.journal == b.journal &&
         a.keywords == b.keywords && a.abstract == b.abstract;
}

bool PlainAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 32 && c <= 126 && c != '{' && c != '}';  // a brace would be a slot left unfilled
  });
}

TEST(ReferenceGeneratorTest, SameSeedGivesTheSameReferences) {
  const std::vector<GeneratedReference> first = Generate(7, 200);
  const std::vector<GeneratedReference> again = Generate(7, 200);
  const std::vector<GeneratedReference> other = Generate(8, 200);
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(SameReference(first[i], again[i])) << "reference " << i;
    if (!SameReference(first[i], other[i])) ++differing;
  }
  EXPECT_EQ(differing, 200);
}

TEST(ReferenceGeneratorTest, FieldsKeepTheirShapes) {
  std::set<std::string> ids;
  int abstracts = 0;
  int without_keywords = 0;
  for (const GeneratedReference& ref : Generate(1994, kSample)) {
    ASSERT_TRUE(ref.id.size() == 8 || ref.id.size() == 9) << ref.id;
    for (std::size_t i = 0; i < ref.id.size(); ++i) {
      ASSERT_TRUE(i < 4 ? (ref.id[i] >= 'A' && ref.id[i] <= 'Z') : (ref.id[i] >= '0' && ref.id[i] <= '9'))
          << ref.id;
    }
    EXPECT_TRUE(ids.insert(ref.id).second) << "second " << ref.id;

    ASSERT_GE(ref.authors.size(), 1u);
    ASSERT_LE(ref.authors.size(), 12u);
    for (const std::string& author : ref.authors) {
      EXPECT_TRUE(PlainAscii(author) && author.find_first_of(",;") == std::string::npos) << author;
      EXPECT_EQ(std::count(ref.authors.begin(), ref.authors.end(), author), 1) << author;
    }
    EXPECT_LE(ref.keywords.size(), 8u);
    for (const std::string& keyword : ref.keywords) {
      EXPECT_TRUE(PlainAscii(keyword) && keyword.find(';') == std::string::npos) << keyword;
      EXPECT_EQ(std::count(ref.keywords.begin(), ref.keywords.end(), keyword), 1) << keyword;
    }
    EXPECT_TRUE(!ref.title.empty() && PlainAscii(ref.title)) << ref.title;
    EXPECT_TRUE(PlainAscii(ref.journal)) << ref.journal;
    EXPECT_TRUE(PlainAscii(ref.abstract)) << ref.abstract;

    // The year closes the journal reference: "(1972)" to "(1995)".
    ASSERT_GE(ref.journal.size(), 6u);
    const int year = std::stoi(ref.journal.substr(ref.journal.size() - 5, 4));
    EXPECT_TRUE(ref.journal.ends_with(")") && year >= 1972 && year <= 1995) << ref.journal;
    EXPECT_EQ(ref.id.substr(4, 2), std::to_string(year).substr(2)) << ref.id << " " << ref.journal;

    if (!ref.abstract.empty()) ++abstracts;
    if (ref.keywords.empty()) ++without_keywords;
  }
  EXPECT_GT(abstracts, kSample * 70 / 100);  // most references have an abstract
  EXPECT_LT(abstracts, kSample * 90 / 100);
  EXPECT_GT(without_keywords, kSample * 8 / 100);
  EXPECT_LT(without_keywords, kSample * 20 / 100);
}

TEST(ReferenceGeneratorTest, VocabularyGivesSearchesSomethingToFind) {
  std::set<std::string> journals;
  int gatc = 0;
  int sequence_titles = 0;
  int long_author_lists = 0;
  std::size_t longest_abstract = 0;
  for (const GeneratedReference& ref : Generate(1994, kSample)) {
    const std::string_view name = JournalNameOf(ref.journal);
    if (!name.empty()) journals.emplace(name);
    if (ref.abstract.find("GATC") != std::string::npos) ++gatc;
    if (ref.title.find("sequence") != std::string::npos) ++sequence_titles;
    if (ref.authors.size() >= 10) ++long_author_lists;
    longest_abstract = std::max(longest_abstract, ref.abstract.size());
  }
  EXPECT_GE(journals.size(), 200u);  // a few hundred journals
  EXPECT_LE(journals.size(), 320u);
  EXPECT_GT(gatc, 30);
  EXPECT_GT(sequence_titles, 100);
  EXPECT_GT(long_author_lists, 0);
  EXPECT_GT(longest_abstract, 900u);
}

TEST(ReferenceGeneratorTest, LinesReadBackIntoTheSameReferences) {
  const std::vector<GeneratedReference> generated = Generate(31, kSample);
  std::string lines;
  for (const GeneratedReference& ref : generated) AppendReferenceLines(ref, lines);
  std::istringstream line_stream(lines);
  for (std::string line; std::getline(line_stream, line);) {
    ASSERT_LE(line.size(), 79u) << line;
  }
  std::vector<SourceReference> parsed;
  ParseReport report;
  std::istringstream in(lines);
  ASSERT_TRUE(ParseReferences(in, "generated", &parsed, &report)) << report.error;
  EXPECT_EQ(report.counts.dropped, 0);
  ASSERT_EQ(parsed.size(), generated.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const GeneratedReference& g = generated[i];
    const SourceReference& p = parsed[i];
    ASSERT_TRUE(p.id == g.id && p.authors == g.authors && p.title == g.title &&
                p.journal == g.journal && p.keywords == g.keywords && p.abstract == g.abstract)
        << "reference " << i << " read back differently: " << g.id << "\n" << g.title;
  }
}

TEST(AppendWrappedLinesTest, CutsAfterTheLastBreakCharacterThatFits) {
  struct Case {
    std::string prefix;
    std::string text;
    std::string lines;
  };
  const std::string a73(73, 'a');
  const std::string a70(70, 'a');
  const std::vector<Case> cases = {
      {"RT   ", "short", "RT   short\n"},
      {"RT   ", a73, "RT   " + a73 + "\n"},                       // 78 characters: one line
      {"RT   ", a70 + "bc efgh", "RT   " + a70 + "bc \n     efgh\n"},  // the blank ends the line
      {"RT   ", a70 + "-bcdefgh", "RT   " + a70 + "-\n     bcdefgh\n"},
      {"RT   ", a70 + "b. Cdefgh", "RT   " + a70 + "b. \n     Cdefgh\n"},
      {"RT   ", std::string(100, 'w'), "RT   " + std::string(100, 'w') + "\n"},  // written whole
      {"AB ", std::string(72, 'a') + " second line", "AB " + std::string(72, 'a') + " \n   second line\n"},
      {"KW   ", "", "KW   \n"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendWrappedLines(c.prefix, c.text, out);
    EXPECT_EQ(out, c.lines) << c.text;
  }
}

TEST(AppendReferenceLinesTest, WritesTheFieldsThatHaveValues) {
  GeneratedReference ref;
  ref.id = "SMIT9001";
  ref.authors = {"Smith J.A.", "Tanaka K."};
  ref.title = "Nucleotide sequence of the recA gene";
  ref.journal = "J. Mol. Biol. 215:403-410(1990)";
  std::string out;
  AppendReferenceLines(ref, out);
  EXPECT_EQ(out,
            "ID   SMIT9001\n"
            "RA   Smith J.A., Tanaka K.;\n"
            "RT   Nucleotide sequence of the recA gene\n"
            "RL   J. Mol. Biol. 215:403-410(1990)\n"
            "//\n");
  ref.id.clear();
  ref.keywords = {"DNA repair", "recombination"};
  ref.abstract = "Short.";
  out.clear();
  AppendReferenceLines(ref, out);
  EXPECT_EQ(out,
            "RA   Smith J.A., Tanaka K.;\n"
            "RT   Nucleotide sequence of the recA gene\n"
            "RL   J. Mol. Biol. 215:403-410(1990)\n"
            "KW   DNA repair; recombination\n"
            "AB Short.\n"
            "//\n");
}

}  // namespace
}  // namespace velmorandet
