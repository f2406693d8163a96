/*
 * Builds the fixed lists of words and fragments that the stored-text code abbreviates, one list
 * per field kind, and hands them out as string views. Each list is a function-local static that is
 * filled on first use and not changed afterwards, and WordTable wraps it in a second static of
 * views. An entry's position is its code, so the order of literals and loops is part of the stored
 * format. Inserting, dropping or moving an entry changes the meaning of the codes behind it.
 */
#include "bank/word_tables.h"

#include <string>
#include <string_view>

#include "bank/joined_text.h"

namespace velmorandet {
namespace {

// Texts are built once and kept for the whole run; the views point into this storage.
std::vector<std::string_view> Views(const std::vector<std::string>& texts) {
  // The argument must outlive the result, so pass only the static lists, not a temporary. Short
  // strings may keep their characters inside the string object itself, so even a reallocation of
  // the source vector would leave these views dangling.
  return std::vector<std::string_view>(texts.begin(), texts.end());
}

const std::vector<std::string>& AbstractTexts() {
  static const std::vector<std::string> texts = {
      "Abstract", "acid", "algorithm", "alignment", "alpha", "also", "amino", "analysis",
      "approach", "based", "been", "beta", "between", "coding", "comparison", "computer",
      "database", "data", "described", "developed", "different", "each", "found", "from",
      "function", "gene", "have", "information", "into", "known", "method", "model",
      "molecular", "more", "Nucleic", "nucleic", "nucleotide", "number", "other", "patterns",
      "prediction", "program", "protein", "regions", "residues", "restriction", "results",
      "secondary", "sequence", "similarity", "sites", "statistical", "structural", "structure",
      "than", "that", "these", "This", "this", "three", "using", "were", "which", "with",
      " for the ", " and the ", " and all ", " all are ", " but not ", " all the ", " of the ",
      " on the ", " by the ", " to the ", " in the ", " as the ", " one of ", " two of ",
      " all of ", " as an ", " by an ", " to be ", " it is ", " on to ", " for a ", " and ",
      " and,", " has ", " are ", " but ", " not ", " for ", " all ", " was ", " use ", " one ",
      " two ", " the ", "The ", "For ", "One ", "All ", "Two ", " is ", " of ", " or ", " an ",
      " as ", " in ", " by ", " to ", " be ", "In ", "By ", "To ", " a ", "RNA", "DNA"};
  return texts;
}

const std::vector<std::string>& TitleTexts() {
  static const std::vector<std::string> texts = [] {
    // Starting from a copy gives titles the same codes as abstracts, 127 to 244, with "(In)"
    // following at 245. An entry added to the abstract list would therefore move "(In)" as well.
    std::vector<std::string> t = AbstractTexts();
    t.push_back("(In)");
    return t;
  }();
  return texts;
}

// Holds for 0 to 99 only: 7 gives "07" and 70 gives "70", but 100 would give ":0", since the tens
// digit is not checked.
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

const std::vector<std::string>& IndexTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    // Codes run on from loop to loop: "7001" to "9901" take 127 to 156, "70" to "99" take 157 to
    // 186, and "01" to "09" take 187 to 195.
    for (int n = 70; n <= 99; ++n) t.push_back(Joined(TwoDigits(n), "01"));
    for (int n = 70; n <= 99; ++n) t.push_back(TwoDigits(n));
    for (int n = 1; n <= 9; ++n) t.push_back(TwoDigits(n));
    return t;
  }();
  return texts;
}

const std::vector<std::string>& JournalReferenceTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    // The 24 years from "(1972)" to "(1995)" take codes 127 to 150, so extending the range would
    // shift the rest of this table.
    for (int year = 1972; year <= 1995; ++year) t.push_back(Joined("(", std::to_string(year), ")"));
    for (const char* decade : {"197", "198", "199"}) t.push_back(decade);
    for (int d = 1; d <= 9; ++d) t.push_back(Joined(std::to_string(d), ":"));
    for (int d = 1; d <= 9; ++d) t.push_back(Joined(std::to_string(d), "-"));
    for (int d = 1; d <= 9; ++d) t.push_back(TwoDigits(d));
    for (int n = 11; n <= 69; ++n) {
      // Leaves out 20, 30, 40, 50 and 60, so the loop adds 54 entries, codes 181 to 234, and the
      // words after it start at 235.
      if (n % 10 != 0) t.push_back(std::to_string(n));
    }
    for (const char* s : {" in the", " of the", " to the", " U.S.A.", " Eds.,", " Ed.,", " and ",
                          " Vol.", " Can.", " Sci.", " Gen.", " Int.", " Res.", "Mol.", "Eur.",
                          "(In)", "J. "}) {
      t.push_back(s);
    }
    return t;
  }();
  return texts;
}

const std::vector<std::string>& AuthorTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t = {", and ", "Eds.", "Ed.", "von ", ", "};
    // The letter order sets the codes and is not quite alphabetical, since Q comes last. With five
    // entries ahead, " A." is 132 and " Q." is 156, then "A." is 157 and "Q." is 181.
    const std::string initials = "ABCDEFGIJKLMNOPRSTUVWXYZQ";
    for (char c : initials) t.push_back(Joined(" ", std::string_view(&c, 1), "."));
    for (char c : initials) t.push_back(Joined(std::string_view(&c, 1), "."));
    return t;
  }();
  return texts;
}

const std::vector<std::string>& KeywordTexts() {
  static const std::vector<std::string> texts = {"DNA-", "-DNA", "DNA", "RNA-", "-RNA",
                                                 "RNA",  "ATP-", "-ATP", "ATP", "ADP-",
                                                 "-ADP", "ADP",  "GTP-", "-GTP", "GTP"};
  return texts;
}

}  // namespace

// The first call builds the tables of all kinds, whichever kind is asked for. Callers get a
// reference to a static, valid for the rest of the run, and an unlisted kind gets an empty table
// instead of an error. Each text list is complete before the views over it are, so at exit the
// views are destroyed first.
const std::vector<std::string_view>& WordTable(FieldKind kind) {
  static const std::vector<std::string_view> abstracts = Views(AbstractTexts());
  static const std::vector<std::string_view> index_names = Views(IndexTexts());
  static const std::vector<std::string_view> titles = Views(TitleTexts());
  static const std::vector<std::string_view> journal_references = Views(JournalReferenceTexts());
  static const std::vector<std::string_view> authors = Views(AuthorTexts());
  static const std::vector<std::string_view> keywords = Views(KeywordTexts());
  static const std::vector<std::string_view> none;
  switch (kind) {
    case 0: return abstracts;
    case 10: return index_names;
    case 11: return titles;
    case 13: return journal_references;
    case 20: return authors;
    case 21: return keywords;
    default: return none;
  }
}

}  // namespace velmorandet
