// The reference generator: plausible molecular-biology references, deterministic for a seed, for
// the demo bank, for tests and for the large banks of the benchmarks. References come one at a
// time from a small state (a random stream and a table of index-name counters), so any number of
// them can be streamed in constant memory; the first n references of a seed are the same
// whatever number is asked for.
//
// What a reference holds:
// - ID: an index name of 8 or 9 characters: the first four letters of the first author's surname
//   in upper case (padded with X), the two last digits of the year and a counter of the
//   references of that name and year ("SMIT9001", "SMIT9002", ... "SMIT90100"). Index names are
//   unique; a name and year that would need more than 999 numbers gives references without an ID
//   (the bank builder makes one), which takes far more than a million references.
// - RA: 1 to 12 distinct authors, "Surname I." with one to three initials ("Tanaka K.",
//   "von Berg H.J.", "Smith J.A. Jr."); surnames from a list or made up from syllables.
// - RT: a title made from one of the title templates of genrefs/vocabulary.h.
// - RL: a journal reference "Name VOLUME:FIRST-LAST(YEAR)", sometimes with an issue
//   ("Gene 87(1):11-19(1990)"), in one of 300 journals, years 1972 to 1995 (later years more
//   often); a few are chapters of books ("(In) Title Vol. 2, Smith J.A. Ed., pp.12-34,
//   Publisher, City (1988)").
// - KW: none for about one reference in seven, else 1 to 8 distinct keywords.
// - AB: for about four references in five, an abstract of 6 to 16 sentences (some 400 to 1500
//   characters, 850 on average), some with DNA sequences and motifs such as GATC, TATAAT or 5'-...-3' sites.
// Every text is ASCII from 32 to 126; authors hold no "," or ";" and keywords no ";".
//
// Output (AppendReferenceLines): the line format that velmorandet-mkbank reads
// (formats/line_format_reader.h), laid out as the print file's "VizAzerIef-like Format" lays it out,
// with "\n" line ends:
//   ID   SMIT9001
//   RA   Smith J.A., Tanaka K.;
//   RT   Nucleotide sequence of the recA gene of Bacillus subtilis
//   RL   J. Mol. Biol. 215:403-410(1990)
//   KW   DNA repair; recombination
//   AB Recombination in Bacillus subtilis depends on ...
//      ... (further lines of the abstract indented by three blanks)
//   //
// A field is left out when the reference has no value in it. A field whose line would pass 78
// characters is cut after the last blank, comma, full stop or hyphen at or before column 79 (the
// break character ends the line; a word with no such place is written whole), and its further
// lines are indented by five blanks (three for AB), so that the parser joins them back into the
// original text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmorandet::genrefs {

struct GeneratedReference {
  std::string id;  // "" for a reference without an ID line
  std::vector<std::string> authors;
  std::string title;
  std::string journal;
  std::vector<std::string> keywords;
  std::string abstract;  // "" for none
};

class ReferenceGenerator {
 public:
  explicit ReferenceGenerator(std::uint64_t seed);
  ~ReferenceGenerator();
  ReferenceGenerator(const ReferenceGenerator&) = delete;
  ReferenceGenerator& operator=(const ReferenceGenerator&) = delete;

  // Fills ref (all of it) with the next reference.
  void Next(GeneratedReference& ref);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Appends the lines of ref in the line format, "//" line included.
void AppendReferenceLines(const GeneratedReference& ref, std::string& out);

// The first count references of the generator with seed, in the line format.
std::string GeneratedLines(std::uint64_t seed, int count);

// Appends the lines of prefix and text, wrapped as described above; p is prefix's length and the
// further lines start with p blanks.
void AppendWrappedLines(std::string_view prefix, std::string_view text, std::string& out);

}  // namespace velmorandet::genrefs
