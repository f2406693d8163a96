/*
 * Makes random but repeatable literature references and writes them as wrapped text lines.
 * Sentence templates with slots in braces are compiled once into pieces; Next then draws authors,
 * year, index name, title, journal, keywords and abstract in that order and expands the pieces
 * into text. All draws come from one RandomStream, so a draw that is added, removed or moved
 * shifts what follows for a given seed. The title leaves its subject words in title_terms, from
 * which keywords and abstract borrow, so it has to come before them. AppendReferenceLines formats
 * a finished reference and draws nothing.
 */
#include "genrefs/reference_generator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string_view>
#include <unordered_map>

#include "genrefs/vocabulary.h"

namespace velmorandet::genrefs {
namespace {

constexpr int kFirstYear = 1972;
constexpr int kLastYear = 1995;
constexpr int kGeneratedJournals = 240;  // with the major ones, 300 journals
constexpr int kMaxAuthors = 12;
constexpr int kMaxKeywords = 8;
// The highest number IndexName gives out for one prefix and year.
constexpr int kMaxIdCounter = 999;
// Counts the prefix too: after a five-character prefix, 73 columns are left for text.
constexpr std::size_t kLineWidth = 78;
constexpr int kTitleTailPercent = 40;  // titles with a second part after ": "

// Authors per reference: weights of 1 .. 12 authors.
constexpr std::array<int, kMaxAuthors> kAuthorCountWeights = {8, 16, 18, 16, 12, 9, 7, 5, 3, 2, 2, 2};
// Keywords per reference (0 .. 8).
constexpr std::array<int, kMaxKeywords + 1> kKeywordCountWeights = {14, 14, 18, 18, 13, 9, 6, 4, 4};
// Initials drawn with the frequencies of first names, more or less.
constexpr std::string_view kInitialLetters =
    "AAABBCCCDDDEEEFFGGGHHHIJJJJKKKLLLMMMMNNOPPPRRRSSSSTTTUVWWYZ";
constexpr std::string_view kGeneConsonants = "bcdfghklmnprstvwxyz";
constexpr std::string_view kGeneVowels = "aeiou";
constexpr std::string_view kUpperLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDnaBases = "ACGT";

// SplitMix64: a small, fast stream whose output is the same on every platform.
class RandomStream {
 public:
  explicit RandomStream(std::uint64_t seed) : state_(seed) {}

  // The state moves by a fixed step and only the returned copy is mixed, so the n-th value depends
  // on nothing but the seed and n.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1 (n > 0).
  int Below(int n) {
    // Scales the upper 32 bits of one draw to n instead of taking a remainder: for n = 100, an
    // upper half of 0x80000000 gives 50. It uses up one draw whatever n is.
    return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }
  // Both ends are included: Between(1, 2) gives 1 or 2.
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Percent(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(std::span<const T> items) {
    // The list must not be empty, since Below(0) gives 0 and there would be no item 0.
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }
  char PickChar(std::string_view letters) {
    return letters[static_cast<std::size_t>(Below(static_cast<int>(letters.size())))];
  }
  // An index drawn with the given weights.
  template <std::size_t N>
  int Weighted(const std::array<int, N>& weights) {
    // Walks the weights and takes each off the draw until the rest falls inside one. With
    // kAuthorCountWeights (total 100) a draw of 25 becomes 17, then 1, which is below 18: index 2,
    // so three authors.
    int total = 0;
    for (const int w : weights) total += w;
    int draw = Below(total);
    for (std::size_t i = 0; i < N; ++i) {
      if (draw < weights[i]) return static_cast<int>(i);
      draw -= weights[i];
    }
    return static_cast<int>(N) - 1;
  }
  // 0 .. n - 1, low values more often (the smaller of two draws).
  int Skewed(int n) { return std::min(Below(n), Below(n)); }

 private:
  std::uint64_t state_;
};

// One slot or literal part of a template.
struct Piece {
  // The kind tells which members count: text for kText, words for kWord, low and high for kNumber
  // and kBases. text and words are views, so the vocabulary's strings have to outlive the compiled
  // templates.
  enum class Kind { kText, kWord, kGene, kPlasmid, kNumber, kBases };
  Kind kind = Kind::kText;
  std::string_view text;
  std::span<const std::string_view> words;
  int low = 0;
  int high = 0;
};
using Template = std::vector<Piece>;

// "lo-hi" into low and high; false when it is not that.
bool ParseRange(std::string_view range, int* low, int* high) {
  // "90-450" gives 90 and 450. A missing end, a second dash or a reversed range such as "9-3" is
  // refused; in the reversed case *low and *high have been written all the same.
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == range.size()) return false;
  int values[2] = {0, 0};
  const std::string_view parts[2] = {range.substr(0, dash), range.substr(dash + 1)};
  for (int i = 0; i < 2; ++i) {
    for (const char c : parts[i]) {
      if (c < '0' || c > '9') return false;
      values[i] = values[i] * 10 + (c - '0');
    }
  }
  *low = values[0];
  *high = values[1];
  return *low <= *high;
}

// The slot named inside braces; a slot that names nothing is kept as text, braces included.
Piece SlotPiece(std::string_view slot, std::string_view whole) {
  Piece piece;
  if (slot == "gene") {
    piece.kind = Piece::Kind::kGene;
  } else if (slot == "plasmid") {
    piece.kind = Piece::Kind::kPlasmid;
  } else if (slot.starts_with("N:") && ParseRange(slot.substr(2), &piece.low, &piece.high)) {
    piece.kind = Piece::Kind::kNumber;
  } else if (slot.starts_with("DNA:") && ParseRange(slot.substr(4), &piece.low, &piece.high)) {
    piece.kind = Piece::Kind::kBases;
  } else if (!(piece.words = PoolWords(slot)).empty()) {
    // The condition has already stored the pool in words. A slot "N:" or "DNA:" with a bad range
    // also gets as far as that lookup, and becomes text when no pool has its name.
    piece.kind = Piece::Kind::kWord;
  } else {
    piece.text = whole;
  }
  return piece;
}

// Cuts a template at its braces: "the {protein} gene" becomes the text "the ", a slot piece and
// the text " gene". From a '{' that is never closed, the rest stays literal text.
Template Compile(std::string_view text) {
  Template pieces;
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      pieces.push_back(Piece{Piece::Kind::kText, text});
      break;
    }
    if (open > 0) pieces.push_back(Piece{Piece::Kind::kText, text.substr(0, open)});
    pieces.push_back(SlotPiece(text.substr(open + 1, close - open - 1),
                               text.substr(open, close - open + 1)));
    text.remove_prefix(close + 1);
  }
  return pieces;
}

// Keeps the order of the texts. Templates are drawn by index, so reordering or extending a list
// changes what a seed produces.
std::vector<Template> CompileAll(std::span<const std::string_view> texts) {
  std::vector<Template> templates;
  templates.reserve(texts.size());
  for (const std::string_view text : texts) templates.push_back(Compile(text));
  return templates;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A sentence starts with a capital, unless its first word is a name such as "cAMP-dependent".
void CapitalizeFrom(std::string& text, std::size_t start) {
  if (start >= text.size() || !IsLower(text[start])) return;
  // Looks for a capital in the first word only, which ends at a blank or hyphen: "mRNA levels"
  // stays as it is, "a DNA probe" becomes "A DNA probe".
  for (std::size_t i = start; i < text.size() && text[i] != ' ' && text[i] != '-'; ++i) {
    if (IsUpper(text[i])) return;
  }
  text[start] = static_cast<char>(text[start] - 'a' + 'A');
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

bool IsVowel(char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'A' || c == 'E' ||
         c == 'I' || c == 'O' || c == 'U';
}

// Appends word; an article "a" or "A" just before it becomes "an" or "An" before a vowel.
void AppendWithArticle(std::string_view word, std::string& out) {
  // The article has to be a word of its own: "from a " plus "enhancer" gives "from an enhancer",
  // while "alpha " before the same word is left alone because an 'h' precedes its last 'a'. The
  // choice goes by the first letter, not by the sound.
  const std::size_t n = out.size();
  const bool article = n >= 2 && out[n - 1] == ' ' && (out[n - 2] == 'a' || out[n - 2] == 'A') &&
                       (n == 2 || out[n - 3] == ' ');
  if (article && !word.empty() && IsVowel(word[0])) out.insert(n - 1, 1, 'n');
  out += word;
}

}  // namespace

struct ReferenceGenerator::State {
  // Nothing is drawn from random here, so the first draw of a seed belongs to the first reference.
  explicit State(std::uint64_t seed)
      : random(seed),
        titles(CompileAll(TitleTemplates())),
        title_tails(CompileAll(TitleTails())),
        openings(CompileAll(OpeningSentences())),
        methods(CompileAll(MethodSentences())),
        results(CompileAll(ResultSentences())),
        motifs(CompileAll(MotifSentences())),
        closings(CompileAll(ClosingSentences())) {
    // The major journals go in first; JournalReference relies on their indexes being 0 to
    // MajorJournals().size() - 1 and on the generated names following them.
    journals.reserve(MajorJournals().size() + kGeneratedJournals);
    for (const std::string_view name : MajorJournals()) journals.emplace_back(name);
    // Prefix g mod 22 with subject 7g mod 25: a different pair for every g below 550.
    const std::span<const std::string_view> prefixes = JournalPrefixes();
    const std::span<const std::string_view> subjects = JournalSubjects();
    for (int g = 0; g < kGeneratedJournals; ++g) {
      journals.push_back(std::string(prefixes[g % prefixes.size()]) + " " +
                         std::string(subjects[(7 * g) % subjects.size()]));
    }
  }

  // Expands a template. The same pool does not give the same word twice in one sentence; while
  // the title is expanded its subject words are kept (title_terms), and while an abstract is
  // expanded a subject slot takes the title's word of the same pool half the time.
  void Expand(const Template& pieces, std::string& out) {
    // Pool address and word index of the words taken so far. The list lives for one call, so the
    // check for repeats starts afresh with the next sentence.
    std::vector<std::pair<const std::string_view*, std::size_t>> picked;
    for (const Piece& piece : pieces) {
      switch (piece.kind) {
        case Piece::Kind::kText: out += piece.text; break;
        case Piece::Kind::kWord: AppendPoolWord(piece.words, picked, out); break;
        // A null pool stands for genes, which have no word list of their own among the subject
        // pools.
        case Piece::Kind::kGene: AppendSubject(nullptr, out); break;
        case Piece::Kind::kPlasmid: AppendPlasmid(out); break;
        case Piece::Kind::kNumber: AppendNumber(out, random.Between(piece.low, piece.high)); break;
        case Piece::Kind::kBases: AppendBases(out, random.Between(piece.low, piece.high)); break;
      }
    }
  }

  void AppendPoolWord(std::span<const std::string_view> words,
                      std::vector<std::pair<const std::string_view*, std::size_t>>& picked,
                      std::string& out) {
    // While a title or an abstract is expanded, subject words are left to AppendSubject and are
    // not entered in picked.
    if (IsSubjectPool(words) && (collect_terms || reuse_terms)) {
      AppendSubject(words.data(), out);
      return;
    }
    auto index = static_cast<std::size_t>(random.Below(static_cast<int>(words.size())));
    for (const auto& [pool, earlier] : picked) {
      if (pool == words.data() && earlier == index && words.size() > 1) {
        // Moves on by 1 to size - 1 places, so the result cannot be the index just compared. With
        // 10 words, index 7 and a draw of 4 it becomes (7 + 1 + 4) % 10 = 2.
        index = (index + 1 + static_cast<std::size_t>(random.Below(static_cast<int>(words.size()) - 1))) %
                words.size();
      }
    }
    picked.emplace_back(words.data(), index);
    AppendWithArticle(words[index], out);
  }

  static bool IsSubjectPool(std::span<const std::string_view> words) {
    // Pools are told apart by the address of their first word, which relies on PoolWords giving
    // the same storage for a name at each call.
    return words.data() == PoolWords("organism").data() ||
           words.data() == PoolWords("protein").data() || words.data() == PoolWords("virus").data();
  }

  // A gene (pool null) or a word of a subject pool, kept or reused as Expand describes.
  void AppendSubject(const std::string_view* pool, std::string& out) {
    // The percentage is drawn only while reuse_terms is set. When the title has no word of this
    // pool, the loop finds nothing and a fresh word is drawn below.
    if (reuse_terms && random.Percent(50)) {
      for (const auto& [term_pool, term] : title_terms) {
        if (term_pool != pool) continue;
        AppendWithArticle(term, out);
        return;
      }
    }
    std::string word;
    if (pool == nullptr) {
      AppendGene(word);
    } else {
      word = random.Pick(std::span<const std::string_view>(pool, PoolSize(pool)));
    }
    AppendWithArticle(word, out);
    // The bare word is kept, without any article, so that Keywords can list it as it stands.
    if (collect_terms) title_terms.emplace_back(pool, std::move(word));
  }

  // The pool is handed on as a bare pointer, so its length is looked up again. The result is 0 for
  // a pointer outside the three subject pools, which Pick could not take; AppendPoolWord lets only
  // subject pools through.
  static std::size_t PoolSize(const std::string_view* pool) {
    for (const char* name : {"organism", "protein", "virus"}) {
      if (PoolWords(name).data() == pool) return PoolWords(name).size();
    }
    return 0;
  }

  // Appends the sentences, each of a template not used before in this text.
  void AppendSentences(const std::vector<Template>& choices, int count, std::string& out) {
    std::vector<std::size_t> used;
    const int n = static_cast<int>(choices.size());
    // Stopping at n keeps the search for an unused template from running forever.
    for (int i = 0; i < count && i < n; ++i) {
      // A template already used gives way to the next free one, going round at the end: with 5
      // choices, 3 and 4 used and a draw of 3, the result is 0. This takes one draw however many
      // are used.
      auto choice = static_cast<std::size_t>(random.Below(n));
      while (std::find(used.begin(), used.end(), choice) != used.end()) choice = (choice + 1) % choices.size();
      used.push_back(choice);
      if (!out.empty()) out += ' ';
      // Taken after the joining blank, so that CapitalizeFrom sees the first letter of the new
      // sentence.
      const std::size_t start = out.size();
      Expand(choices[choice], out);
      CapitalizeFrom(out, start);
    }
  }

  // Six in ten are listed names; the others are made up of consonant, vowel, consonant and
  // capital, as in "bekD".
  void AppendGene(std::string& out) {
    if (random.Percent(60)) {
      out += random.Pick(ListedGenes());
      return;
    }
    out += random.PickChar(kGeneConsonants);
    out += random.PickChar(kGeneVowels);
    out += random.PickChar(kGeneConsonants);
    out += random.PickChar(kUpperLetters);
  }

  void AppendPlasmid(std::string& out) {
    out += 'p';
    out += random.PickChar(kUpperLetters);
    out += random.PickChar(kUpperLetters);
    AppendNumber(out, random.Between(1, 999));
  }

  void AppendBases(std::string& out, int count) {
    for (int i = 0; i < count; ++i) out += random.PickChar(kDnaBases);
  }

  std::string Surname() {
    // Three in four surnames come from the list. The rest are put together from a start and an
    // end, half of them with a middle part between.
    if (random.Percent(75)) return std::string(random.Pick(Surnames()));
    std::string name(random.Pick(SurnameStarts()));
    if (random.Percent(50)) name += random.Pick(SurnameMiddles());
    name += random.Pick(SurnameEnds());
    return name;
  }

  std::string Author() {
    std::string author;
    if (random.Percent(3)) {
      author += random.Pick(SurnameParticles());
      author += ' ';
    }
    author += Surname();
    author += ' ';
    // The second draw happens only when the first fails, so the shares are 45 % for one initial,
    // 44 % for two (80 % of 55) and 11 % for three.
    const int initials = random.Percent(45) ? 1 : random.Percent(80) ? 2 : 3;
    for (int i = 0; i < initials; ++i) {
      author += random.PickChar(kInitialLetters);
      author += '.';
    }
    // IdPrefix takes off exactly this ending, so the two have to change together.
    if (random.Percent(1)) author += " Jr.";
    return author;
  }

  void Authors(std::vector<std::string>& authors) {
    authors.clear();
    const int count = random.Weighted(kAuthorCountWeights) + 1;
    // A name already in the list is thrown away and drawn again. The list ends with count
    // different names, at least one, which Next needs for authors.front().
    while (static_cast<int>(authors.size()) < count) {
      std::string author = Author();
      if (std::find(authors.begin(), authors.end(), author) == authors.end()) {
        authors.push_back(std::move(author));
      }
    }
  }

  // Later years more often: year y has weight y - 1968.
  int Year() {
    // The weights run from 4 for 1972 to 27 for 1995 and add up to 372. Draws 0 to 3 give 1972,
    // draws 4 to 8 give 1973, and so on.
    int total = 0;
    for (int y = kFirstYear; y <= kLastYear; ++y) total += y - (kFirstYear - 4);
    int draw = random.Below(total);
    for (int y = kFirstYear; y <= kLastYear; ++y) {
      draw -= y - (kFirstYear - 4);
      if (draw < 0) return y;
    }
    return kLastYear;
  }

  void BookChapter(int year, std::string& out) {
    out = "(In) ";
    out += random.Pick(BookSeries());
    out += " Vol. ";
    AppendNumber(out, random.Between(1, 30));
    out += ", ";
    // Drawn once and used twice, so that a second name and "Eds." go together. The result reads
    // like "(In) SERIES Vol. 12, NAME Ed., pp.30-45, PUBLISHER, CITY (1990)".
    const bool editors = random.Percent(40);
    out += Author();
    if (editors) {
      out += ", ";
      out += Author();
    }
    out += editors ? " Eds., pp." : " Ed., pp.";
    const int first = random.Between(1, 600);
    AppendNumber(out, first);
    out += '-';
    AppendNumber(out, first + random.Between(5, 40));
    out += ", ";
    out += random.Pick(Publishers());
    out += ", ";
    out += random.Pick(Cities());
    out += " (";
    AppendNumber(out, year);
    out += ')';
  }

  void JournalReference(int year, std::string& out) {
    if (random.Percent(3)) {
      BookChapter(year, out);
      return;
    }
    const int majors = static_cast<int>(MajorJournals().size());
    // Six in ten references go to a major journal, with those early in the list favoured by
    // Skewed; the others are spread evenly over the generated names.
    const int journal = random.Percent(60)
                            ? random.Skewed(majors)
                            : majors + random.Below(static_cast<int>(journals.size()) - majors);
    // Volumes go on from year to year at a rate of the journal's own.
    const auto j = static_cast<std::uint64_t>(journal);
    // Both values follow from the journal's index, so a journal keeps its numbering without stored
    // state. Index 5 starts at volume 36 with 4 volumes a year: 1980 gives 36 + 8 * 4 = 68 to 71,
    // and 1981 starts at 72.
    const int first_volume = 1 + static_cast<int>((j * 37) % 150);
    const int per_year = 1 + static_cast<int>((j * 11) % 4);
    const int volume = first_volume + (year - kFirstYear) * per_year + random.Below(per_year);
    const int first_page = random.Between(1, 1500 * per_year);
    out = journals[static_cast<std::size_t>(journal)];
    out += ' ';
    AppendNumber(out, volume);
    if (random.Percent(20)) {
      out += '(';
      AppendNumber(out, random.Between(1, 12));
      out += ')';
    }
    out += ':';
    AppendNumber(out, first_page);
    out += '-';
    AppendNumber(out, first_page + random.Between(1, 17));
    out += '(';
    AppendNumber(out, year);
    out += ')';
  }

  // The first four letters of the surname (the word after any particle), upper case, padded.
  static std::string IdPrefix(std::string_view author) {
    // Expects what Author builds: an optional particle, the surname, the initials and perhaps "
    // Jr.". "van Dorn A.B. Jr." loses its ending, then the initials, then the particle, and gives
    // "DORN"; "Li A." gives "LIXX". Characters other than the letters A to Z, in either case, are
    // skipped.
    std::string_view surname = author;
    if (surname.ends_with(" Jr.")) surname.remove_suffix(4);
    surname = surname.substr(0, surname.rfind(' '));  // without the initials
    const std::size_t blank = surname.rfind(' ');
    if (blank != std::string_view::npos) surname.remove_prefix(blank + 1);
    std::string prefix;
    for (const char c : surname) {
      if (prefix.size() == 4) break;
      if (IsUpper(c)) prefix += c;
      if (IsLower(c)) prefix += static_cast<char>(c - 'a' + 'A');
    }
    prefix.resize(4, 'X');
    return prefix;
  }

  std::string IndexName(std::string_view first_author, int year) {
    std::string name = IdPrefix(first_author);
    const int yy = year % 100;
    name += static_cast<char>('0' + yy / 10);
    name += static_cast<char>('0' + yy % 10);
    // Looked up while name holds only prefix and year, since that is the key. The first reference
    // for "LIXX89" becomes "LIXX8901", the hundredth "LIXX89100".
    int& counter = id_counters[name];
    // When the numbers of a name and year are used up the id stays empty, and AppendReferenceLines
    // then writes no ID line.
    if (counter >= kMaxIdCounter) return "";
    ++counter;
    if (counter < 10) name += '0';
    AppendNumber(name, counter);
    return name;
  }

  void Keywords(std::vector<std::string>& keywords) {
    keywords.clear();
    const int count = random.Weighted(kKeywordCountWeights);
    // Most keyword lists name a subject of the title first.
    if (count > 0 && !title_terms.empty() && random.Percent(70)) {
      keywords.push_back(title_terms[static_cast<std::size_t>(
          random.Below(static_cast<int>(title_terms.size())))].second);
    }
    // Duplicates are drawn again until count different keywords are there, including the title's
    // word if one was taken. The sources are 85 % the keyword list, 7 % genes, 4 % organisms and 4
    // % proteins.
    while (static_cast<int>(keywords.size()) < count) {
      std::string keyword;
      const int source = random.Below(100);
      if (source < 85) {
        // The namespace is needed because this member function hides the vocabulary's function of
        // the same name.
        keyword = random.Pick(genrefs::Keywords());
      } else if (source < 92) {
        AppendGene(keyword);
      } else if (source < 96) {
        keyword = random.Pick(PoolWords("organism"));
      } else {
        keyword = random.Pick(PoolWords("protein"));
      }
      if (std::find(keywords.begin(), keywords.end(), keyword) == keywords.end()) {
        keywords.push_back(std::move(keyword));
      }
    }
  }

  void Abstract(std::string& out) {
    out.clear();
    // One reference in five gets no abstract; out has been cleared before, so nothing of the
    // previous reference is left in it.
    if (!random.Percent(80)) return;
    reuse_terms = true;
    AppendSentences(openings, random.Between(1, 2), out);
    AppendSentences(methods, random.Between(2, 4), out);
    AppendSentences(results, random.Between(3, 8), out);
    if (random.Percent(35)) AppendSentences(motifs, 1, out);
    if (random.Percent(80)) AppendSentences(closings, 1, out);
    // Has to be switched off again, or the subject slots of the next title would try to reuse
    // words too.
    reuse_terms = false;
  }

  RandomStream random;
  std::vector<Template> titles, title_tails, openings, methods, results, motifs, closings;
  std::vector<std::string> journals;
  // Lasts as long as the generator, so an id is not given out twice by the same generator.
  std::unordered_map<std::string, int> id_counters;  // per name and year
  // The subject words of the current title: (pool, word), the pool null for genes.
  std::vector<std::pair<const std::string_view*, std::string>> title_terms;
  // Set only while Next expands the title itself, not its second part.
  bool collect_terms = false;
  bool reuse_terms = false;
};

ReferenceGenerator::ReferenceGenerator(std::uint64_t seed)
    : state_(std::make_unique<State>(seed)) {}

// Defined here, after State is complete, because deleting through a unique_ptr needs the full
// type.
ReferenceGenerator::~ReferenceGenerator() = default;

void ReferenceGenerator::Next(GeneratedReference& ref) {
  State& s = *state_;
  // The index name needs the first author and the year, and the journal reference uses the same
  // year, so these two come first. The fields of ref are replaced, not added to, which lets
  // callers pass the same object again.
  s.Authors(ref.authors);
  const int year = s.Year();
  ref.id = s.IndexName(ref.authors.front(), year);
  ref.title.clear();
  // The words of the previous title have to go before collecting starts, or keywords and abstract
  // could name its subjects.
  s.title_terms.clear();
  s.collect_terms = true;
  s.AppendSentences(s.titles, 1, ref.title);
  s.collect_terms = false;
  // A title that already has a colon gets no second part, and no percentage is drawn for it.
  if (ref.title.find(':') == std::string::npos && s.random.Percent(kTitleTailPercent)) {
    std::string tail;
    s.AppendSentences(s.title_tails, 1, tail);
    // AppendSentences starts its text with a capital, but here the text goes on after ": ".
    tail[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(tail[0])));
    ref.title += ": " + tail;
  }
  s.JournalReference(year, ref.journal);
  s.Keywords(ref.keywords);
  s.Abstract(ref.abstract);
}

void AppendWrappedLines(std::string_view prefix, std::string_view text, std::string& out) {
  const std::size_t width = prefix.size() < kLineWidth ? kLineWidth - prefix.size() : 1;
  bool first = true;
  for (;;) {
    std::size_t cut = text.size();
    if (text.size() > width) {
      // Looks backwards for the last character a line may break after; that character stays on the
      // line, so joining the pieces gives the text back unchanged. The size test above keeps
      // text[width] in range. When nothing suitable is found, cut stays at the end and the whole
      // rest goes on one line.
      for (std::size_t i = width; i >= 1; --i) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == '.' || c == '-') {
          cut = i + 1;
          break;
        }
      }
    }
    if (first) {
      out += prefix;
    } else {
      // Continuation lines get blanks as wide as the prefix, so the text stays in one column.
      out.append(prefix.size(), ' ');
    }
    out.append(text.substr(0, cut));
    out += '\n';
    text.remove_prefix(cut);
    // Tested after the first line is written, so an empty text would still give a line with its
    // prefix.
    if (text.empty()) return;
    first = false;
  }
}

// Empty fields get no line at all, but the closing "//" is written in any case, so records stay
// separated.
void AppendReferenceLines(const GeneratedReference& ref, std::string& out) {
  if (!ref.id.empty()) {
    out += "ID   ";
    out += ref.id;
    out += '\n';
  }
  if (!ref.authors.empty()) {
    std::string authors;
    for (std::size_t i = 0; i < ref.authors.size(); ++i) {
      authors += ref.authors[i];
      // Commas go between the authors and a semicolon after the last; the keywords below have
      // semicolons between them and nothing at the end.
      authors += i + 1 < ref.authors.size() ? ", " : ";";
    }
    AppendWrappedLines("RA   ", authors, out);
  }
  if (!ref.title.empty()) AppendWrappedLines("RT   ", ref.title, out);
  if (!ref.journal.empty()) AppendWrappedLines("RL   ", ref.journal, out);
  if (!ref.keywords.empty()) {
    std::string keywords;
    for (std::size_t i = 0; i < ref.keywords.size(); ++i) {
      if (i > 0) keywords += "; ";
      keywords += ref.keywords[i];
    }
    AppendWrappedLines("KW   ", keywords, out);
  }
  if (!ref.abstract.empty()) AppendWrappedLines("AB ", ref.abstract, out);
  out += "//\n";
}

// Starts a new generator at each call, so the same seed and count give the same text; a count of 0
// or less gives an empty string.
std::string GeneratedLines(std::uint64_t seed, int count) {
  ReferenceGenerator generator(seed);
  GeneratedReference generated;
  std::string lines;
  for (int i = 0; i < count; ++i) {
    generator.Next(generated);
    AppendReferenceLines(generated, lines);
  }
  return lines;
}

}  // namespace velmorandet::genrefs
