// The molecular-biology vocabulary of the reference generator: word pools (organisms, genes,
// proteins, methods, ...), the sentence templates that titles and abstracts are made from, the
// journals, surnames and keywords. All texts are plain ASCII (bytes 32..126); none holds a ","
// or ";" where the line format uses them as separators (surnames, keywords).
//
// Templates are texts with slots in braces:
//   {pool}        a word of the named pool (see PoolWords)
//   {gene}        a gene name: one of the listed genes or a made-up one such as "tolC" or "pabB"
//   {plasmid}     a made-up plasmid name such as "pKT231"
//   {N:lo-hi}     a whole number from lo to hi
//   {DNA:lo-hi}   a DNA sequence of lo to hi bases (A, C, G, T)
#pragma once

#include <span>
#include <string_view>

namespace velmorandet::genrefs {

// The words of a pool, or an empty span when there is no pool of that name.
std::span<const std::string_view> PoolWords(std::string_view pool);

std::span<const std::string_view> TitleTemplates();
std::span<const std::string_view> TitleTails();  // second parts of titles, after ": "
// Abstract sentences by their place: opening, methods, results, sequence motifs, closing.
std::span<const std::string_view> OpeningSentences();
std::span<const std::string_view> MethodSentences();
std::span<const std::string_view> ResultSentences();
std::span<const std::string_view> MotifSentences();
std::span<const std::string_view> ClosingSentences();

std::span<const std::string_view> ListedGenes();
std::span<const std::string_view> Surnames();
// Syllables that made-up surnames are built from: a first, an optional middle and a last part.
std::span<const std::string_view> SurnameStarts();
std::span<const std::string_view> SurnameMiddles();
std::span<const std::string_view> SurnameEnds();
std::span<const std::string_view> SurnameParticles();  // "von", "de", "van der", ...
// Journal names: the widely read ones (cited most) and the parts that the others are built from.
std::span<const std::string_view> MajorJournals();
std::span<const std::string_view> JournalPrefixes();  // "Eur. J.", "Int. J.", "Arch.", ...
std::span<const std::string_view> JournalSubjects();  // "Biochem.", "Mol. Biol.", ...
std::span<const std::string_view> BookSeries();        // for chapters in books ("(In) ...")
std::span<const std::string_view> Publishers();
std::span<const std::string_view> Cities();
std::span<const std::string_view> Keywords();

}  // namespace velmorandet::genrefs
