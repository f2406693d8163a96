// BibTeX, read an entry at a time: the lines are cut into entries by their braces (or
// parentheses), each entry is parsed into fields whose values are expanded (@string macros,
// "#" concatenation, the month macros) and decoded from LaTeX (formats/latex_text.h).
//
// Fields: title (and subtitle, joined with ": "); author, split at "and" outside braces, each
// name in any of BibTeX's three forms ("First von Last", "von Last, First", "von Last, Jr,
// First"; a braced name is a corporate author, "others" is left out; in the first form a
// trailing Jr, Sr, II, III or IV is the suffix); shortjournal, else journal, journaltitle or
// booktitle; volume; pages; year (else date); keywords, separated by ";" where the field has one
// and by "," otherwise; abstract; doi; pmid (or eprint with eprinttype pubmed); the PMID or DOI
// of a url naming a PubMed record or a DOI resolver (url may be given more than once); note; the
// key.
//
// Malformed entries: braces that do not balance (an entry still open where a line starts with
// "@" and a letter, or at the end of the file; a "}" outside every entry), a syntax error, a
// record or field past its limit, a line fault. A macro that would expand past a field's limit,
// or all macros past theirs, is an error of its entry. An undefined macro, a field given twice
// (the first counts) are warnings.
#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ascii_fold.h"
#include "formats/author_names.h"
#include "formats/journal_reference.h"
#include "formats/latex_text.h"
#include "formats/record_pipeline.h"
#include "formats/reference_readers.h"

namespace velmorandet {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A character of a field or macro name.
bool IsNameCharacter(char c) {
  return !IsBlank(c) && c != '=' && c != ',' && c != '{' && c != '}' && c != '(' && c != ')' &&
         c != '"' && c != '#' && c != '%' && c != '\'';
}

// The values of one entry's fields, by lower-case name, the first of each.
struct EntryFields {
  std::string type;
  std::string key;
  std::vector<std::pair<std::string, std::string>> fields;

  const std::string* Find(std::string_view name) const {
    for (const auto& [field, value] : fields) {
      if (field == name) return &value;
    }
    return nullptr;
  }
};

// Splits raw at depth-0 occurrences of the word "and" (any case) between blanks.
std::vector<std::string_view> SplitNames(std::string_view raw) {
  std::vector<std::string_view> names;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    if (depth != 0 || !IsBlank(c) || i + 5 > raw.size()) continue;
    if (LowerAscii(raw.substr(i + 1, 3)) == "and" && IsBlank(raw[i + 4])) {
      names.push_back(raw.substr(start, i - start));
      start = i + 5;
      i += 3;
    }
  }
  names.push_back(raw.substr(start));
  return names;
}

// The words of a name and the commas between them, at brace depth 0.
struct NameWords {
  std::vector<std::vector<std::string_view>> parts;  // split at commas
};

NameWords WordsOfName(std::string_view raw) {
  NameWords words;
  words.parts.emplace_back();
  int depth = 0;
  std::size_t start = std::string_view::npos;
  const auto end_word = [&](std::size_t at) {
    if (start != std::string_view::npos)
      words.parts.back().push_back(raw.substr(start, at - start));
    start = std::string_view::npos;
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (depth == 0 && (IsBlank(c) || c == '~' || c == ',')) {
      end_word(i);
      if (c == ',') words.parts.emplace_back();
      continue;
    }
    depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    if (start == std::string_view::npos) start = i;
  }
  end_word(raw.size());
  return words;
}

// Whether a word of a name starts in lower case (a "von" particle): its first letter at depth 0,
// or that of an accented letter "{\'e}"; other braced groups count as upper case.
bool StartsInLowerCase(std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (IsLetter(c)) return c >= 'a' && c <= 'z';
    if (c == '{') {
      if (i + 1 < word.size() && word[i + 1] == '\\') {
        const std::string decoded = DecodeLatex(word.substr(i));
        const auto letter = std::find_if(decoded.begin(), decoded.end(), IsLetter);
        return letter != decoded.end() && *letter >= 'a' && *letter <= 'z';
      }
      return false;
    }
  }
  return false;
}

std::string Joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    if (!text.empty()) text += ' ';
    text += words[i];
  }
  return text;
}

// The parts of a BibTeX name, still in LaTeX.
struct RawName {
  std::string first, von_last, jr;
  bool corporate = false;
};

// "von Last": von the leading words in lower case, the last word always Last.
std::string VonLast(const std::vector<std::string_view>& words) {
  return Joined(words, 0, words.size());
}

RawName ParseName(std::string_view raw) {
  const NameWords words = WordsOfName(raw);
  RawName name;
  const auto& parts = words.parts;
  if (parts.size() >= 2) {
    name.von_last = VonLast(parts[0]);
    if (parts.size() >= 3) {
      name.jr = Joined(parts[1], 0, parts[1].size());
      name.first = Joined(parts[2], 0, parts[2].size());
    } else {
      name.first = Joined(parts[1], 0, parts[1].size());
    }
    return name;
  }
  std::vector<std::string_view> tokens = parts[0];
  if (tokens.size() == 1 && tokens[0].size() >= 2 && tokens[0].front() == '{' &&
      tokens[0].back() == '}') {
    name.von_last = tokens[0];
    name.corporate = true;
    return name;
  }
  // Not BibTeX's own order, but common in files made from other formats: "Smith V", "Hall V. L.".
  if (PersonName split; SplitSurnameInitials(Joined(tokens, 0, tokens.size()), &split)) {
    name.von_last = std::move(split.surname);
    name.first = std::move(split.given);
    name.jr = std::move(split.suffix);
    return name;
  }
  if (tokens.size() >= 3 && IsNameSuffix(tokens.back())) {
    name.jr = tokens.back();
    tokens.pop_back();
  }
  // First: the words before the first one in lower case (never the last word).
  std::size_t von = 0;
  while (von + 1 < tokens.size() && !StartsInLowerCase(tokens[von])) ++von;
  if (von + 1 == tokens.size()) von = tokens.size() - 1;  // no particle: the last word is Last
  name.first = Joined(tokens, 0, von);
  name.von_last = Joined(tokens, von, tokens.size());
  return name;
}

// Brace depth of a value must never go below zero; checked by the splitter before parsing.
using Macros = std::unordered_map<std::string, std::string>;

// The place and the warnings of what an entry's parser reads.
struct ParsePlace {
  const std::string& file_name;
  const ImportLimits& limits;
  std::vector<std::string>* warnings;
};

class EntryParser {
 public:
  EntryParser(std::string_view text, long first_line, const Macros& macros, ParsePlace place)
      : text_(text), first_line_(first_line), macros_(macros), place_(place) {}

  // Parses the entry into *entry (for @string: the macro's name as the key and its value as the
  // one field); false with *fault "FILE:LINE: reason".
  bool Parse(EntryFields* entry, std::string* fault) {
    fault_ = fault;
    at_ = 1;  // past '@'
    SkipBlanks();
    const std::size_t type_start = at_;
    while (at_ < text_.size() && IsLetter(text_[at_])) ++at_;
    entry->type = LowerAscii(text_.substr(type_start, at_ - type_start));
    SkipBlanks();
    close_ = text_[at_] == '(' ? ')' : '}';
    ++at_;
    if (entry->type == "comment" || entry->type == "preamble") return true;
    if (entry->type == "string") return ParseMacro(entry);
    SkipBlanks();
    const std::size_t key_start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != close_ &&
           !IsBlank(text_[at_])) {
      ++at_;
    }
    entry->key = text_.substr(key_start, at_ - key_start);
    for (;;) {
      SkipBlanks();
      if (AtClose()) return true;
      if (!Expect(',', "\",\" or the end of the entry")) return false;
      SkipBlanks();
      if (AtClose()) return true;
      std::string name, value;
      if (!ParseAssignment(&name, &value)) return false;
      // Several URLs are common; of any other field the first counts.
      if (name != "url" && entry->Find(name) != nullptr) {
        Warn("field " + name + " given twice; the first counts");
        continue;
      }
      entry->fields.emplace_back(std::move(name), std::move(value));
    }
  }

 private:
  bool ParseMacro(EntryFields* entry) {
    SkipBlanks();
    std::string name, value;
    if (!ParseAssignment(&name, &value)) return false;
    SkipBlanks();
    if (!AtClose()) return Fail("the end of the @string entry expected");
    entry->key = std::move(name);
    entry->fields.emplace_back("", std::move(value));
    return true;
  }

  // "name = value # value ..."
  bool ParseAssignment(std::string* name, std::string* value) {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsNameCharacter(text_[at_])) ++at_;
    if (at_ == start) return Fail("a field name expected");
    *name = LowerAscii(text_.substr(start, at_ - start));
    SkipBlanks();
    if (!Expect('=', "\"=\" after " + *name)) return false;
    for (;;) {
      SkipBlanks();
      if (!AppendPart(value)) return false;
      SkipBlanks();
      if (at_ >= text_.size() || text_[at_] != '#') return true;
      ++at_;
    }
  }

  // One part of a value: {braced}, "quoted", a number or a macro's name.
  bool AppendPart(std::string* value) {
    if (at_ >= text_.size()) return Fail("a value expected");
    const char c = text_[at_];
    std::string_view part;
    if (c == '{' || c == '"') {
      const std::size_t start = ++at_;
      int depth = 0;
      while (at_ < text_.size() && (depth > 0 || text_[at_] != (c == '{' ? '}' : '"'))) {
        depth += text_[at_] == '{' ? 1 : text_[at_] == '}' ? -1 : 0;
        if (depth < 0) return Fail("unbalanced brace in a quoted value");
        ++at_;
      }
      if (at_ >= text_.size()) return Fail("a value that is not closed");
      part = text_.substr(start, at_ - start);
      ++at_;
    } else if (IsDigit(c)) {
      const std::size_t start = at_;
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
      part = text_.substr(start, at_ - start);
    } else if (IsNameCharacter(c)) {
      const std::size_t start = at_;
      while (at_ < text_.size() && IsNameCharacter(text_[at_])) ++at_;
      const std::string name = LowerAscii(text_.substr(start, at_ - start));
      const auto it = macros_.find(name);
      if (it == macros_.end()) {
        Warn("undefined @string " + name + " (taken as empty)");
        return true;
      }
      part = it->second;
    } else {
      return Fail("a value expected");
    }
    if (value->size() + part.size() > place_.limits.field_bytes) {
      return Fail("a value longer than " + std::to_string(place_.limits.field_bytes) + " bytes");
    }
    value->append(part);
    return true;
  }

  bool AtClose() const { return at_ < text_.size() && text_[at_] == close_; }

  bool Expect(char c, const std::string& what) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return Fail(what + " expected");
  }

  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }

  // "FILE:LINE" of the place reached.
  std::string Place() const {
    const long line =
        first_line_ + static_cast<long>(std::count(text_.begin(), text_.begin() + at_, '\n'));
    return place_.file_name + ":" + std::to_string(line);
  }

  bool Fail(const std::string& reason) {
    *fault_ = Place() + ": " + reason;
    return false;
  }

  void Warn(const std::string& what) { place_.warnings->push_back(Place() + ": warning: " + what); }

  std::string_view text_;
  long first_line_;
  const Macros& macros_;
  ParsePlace place_;
  std::size_t at_ = 0;
  char close_ = '}';
  std::string* fault_ = nullptr;
};

// The identifier of a field (a DOI, a PMID): its text without braces and escapes.
std::string IdentifierText(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '{' || raw[i] == '}') continue;
    if (raw[i] == '\\' && i + 1 < raw.size() && !IsLetter(raw[i + 1])) ++i;
    text.push_back(raw[i]);
  }
  return NormalizeSpace(text);
}

// An entry as the reader's thread gives it to the pipeline: its text with the macros defined
// before it, or its fault.
struct BibtexItem {
  std::string text;
  const Macros* macros = nullptr;
  std::string fault;
  long line = 0;
};

class BibtexMapper {
 public:
  BibtexMapper(RecordTexts& texts, const ReaderContext& context)
      : texts_(texts), context_(context) {}

  void Map(BibtexItem& item, std::vector<MappedRecord>& out) {
    MappedRecord& mapped = out.emplace_back();
    mapped.line = item.line;
    if (!item.fault.empty()) {
      mapped.fault = std::move(item.fault);
      return;
    }
    EntryFields entry;
    EntryParser parser(item.text, item.line, *item.macros,
                       {context_.input.name(), context_.limits, &mapped.warnings});
    if (parser.Parse(&entry, &mapped.fault)) mapped.record = Fields(entry);
  }

 private:
  ImportedRecord Fields(const EntryFields& entry) {
    ImportedRecord record;
    SourceReference& ref = record.ref;
    record.key = NormalizeSpace(entry.key);
    ref.title = Text(entry.Find("title"));
    if (const std::string subtitle = Text(entry.Find("subtitle")); !subtitle.empty()) {
      ref.title += (ref.title.empty() ? "" : ": ") + subtitle;
    }
    if (const std::string* authors = entry.Find("author")) {
      for (const std::string_view raw : SplitNames(*authors)) AddAuthor(raw, ref);
    }
    JournalParts journal;
    for (const char* name : {"shortjournal", "journal", "journaltitle", "booktitle"}) {
      if (journal.journal.empty()) journal.journal = Text(entry.Find(name));
    }
    journal.volume = Text(entry.Find("volume"));
    journal.pages = Text(entry.Find("pages"));
    record.year = YearIn(Text(entry.Find("year")));
    if (record.year.empty()) record.year = YearIn(Text(entry.Find("date")));
    journal.year = record.year;
    ref.journal = ComposeJournalReference(journal);
    if (const std::string* keywords = entry.Find("keywords")) AddKeywords(*keywords, ref);
    ref.abstract = Text(entry.Find("abstract"));
    if (const std::string* doi = entry.Find("doi")) record.doi = PlainDoi(IdentifierText(*doi));
    if (const std::string* pmid = entry.Find("pmid")) record.pmid = IdentifierText(*pmid);
    const std::string* eprint = entry.Find("eprint");
    const std::string* eprint_type = entry.Find("eprinttype");
    if (record.pmid.empty() && eprint != nullptr && eprint_type != nullptr &&
        LowerAscii(IdentifierText(*eprint_type)) == "pubmed") {
      record.pmid = IdentifierText(*eprint);
    }
    record.note = Text(entry.Find("note"));
    for (const auto& [name, value] : entry.fields) {
      if (name == "url") TakeIdentifiersOfUrl(IdentifierText(value), &record);
    }
    return record;
  }

  std::string Text(const std::string* raw) {
    return raw == nullptr ? std::string() : texts_.Text(DecodeLatex(*raw));
  }
  std::string Text(std::string_view raw) { return texts_.Text(DecodeLatex(raw)); }

  void AddAuthor(std::string_view raw, SourceReference& ref) {
    const RawName raw_name = ParseName(raw);
    std::string author;
    if (raw_name.corporate) {
      author = Text(raw_name.von_last);
    } else if (NormalizeSpace(raw_name.von_last) != "others") {
      author = BankAuthorText({Text(raw_name.von_last), Text(raw_name.first), Text(raw_name.jr)});
    }
    if (!author.empty()) ref.authors.push_back(std::move(author));
  }

  void AddKeywords(std::string_view raw, SourceReference& ref) {
    const char separator = raw.find(';') != std::string_view::npos ? ';' : ',';
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= raw.size(); ++i) {
      if (i < raw.size()) depth += raw[i] == '{' ? 1 : raw[i] == '}' ? -1 : 0;
      if (i < raw.size() && (depth != 0 || raw[i] != separator)) continue;
      if (std::string keyword = Text(raw.substr(start, i - start)); !keyword.empty()) {
        ref.keywords.push_back(std::move(keyword));
      }
      start = i + 1;
    }
  }

  RecordTexts& texts_;
  const ReaderContext& context_;
};

// Cuts the lines of a file into entries, from "@" to the brace (or parenthesis) that closes
// the entry, and hands each to the parser.
class BibtexReader {
 public:
  explicit BibtexReader(ReaderContext& context) : context_(context), pipeline_(context) {
    for (const auto& [name, month] : kMonths) macros_[name] = month;
  }

  bool Run(std::string* error) {
    LineReader lines(context_.input, context_.limits.record_bytes);
    InputLine line;
    while (lines.Next(&line)) {
      if (!TakeLine(line)) return false;
    }
    if (lines.failed()) {
      *error = context_.input.error();
      return false;
    }
    if (state_ == State::kBody && !Unbalanced("unbalanced brace: the entry is not closed")) {
      return false;
    }
    return pipeline_.Finish();
  }

 private:
  enum class State { kOutside, kType, kBody };

  static constexpr std::pair<const char*, const char*> kMonths[] = {
      {"jan", "January"},   {"feb", "February"}, {"mar", "March"},    {"apr", "April"},
      {"may", "May"},       {"jun", "June"},     {"jul", "July"},     {"aug", "August"},
      {"sep", "September"}, {"oct", "October"},  {"nov", "November"}, {"dec", "December"}};

  bool TakeLine(const InputLine& line) {
    if (state_ == State::kBody && StartsAnEntry(line.text)) {
      if (!Unbalanced("unbalanced brace: the entry is still open at line " +
                      std::to_string(line.number))) {
        return false;
      }
    }
    if (line.fault != LineFault::kNone) {
      const std::string message = context_.input.name() + ":" + std::to_string(line.number) + ": " +
                                  LineFaultText(line.fault, context_.limits.record_bytes);
      if (state_ == State::kOutside) return Fault(message);
      if (fault_.empty()) fault_ = message;
      Append("\n");
      return true;
    }
    std::string_view text = line.text;
    while (!text.empty()) {
      if (state_ == State::kOutside) {
        const std::size_t at = text.find_first_of("@}");
        if (at == std::string_view::npos) break;
        if (text[at] == '}') {
          if (!Fault(context_.input.name() + ":" + std::to_string(line.number) +
                     ": unbalanced brace: \"}\" with no \"{\" open")) {
            return false;
          }
          text.remove_prefix(at + 1);
          continue;
        }
        Start(line.number);
        text.remove_prefix(at + 1);
      } else if (state_ == State::kType) {
        if (!TypeCharacter(text.front())) continue;
        if (IsLetter(text.front())) type_.push_back(text.front());
        Append(text.substr(0, 1));
        text.remove_prefix(1);
      } else if (!BodyPart(text)) {
        return false;
      }
    }
    if (state_ != State::kOutside) Append("\n");
    return true;
  }

  // A line that starts (after blanks) with "@" and a letter.
  static bool StartsAnEntry(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text.size() >= 2 && text[0] == '@' && IsLetter(text[1]);
  }

  void Start(long number) {
    state_ = State::kType;
    type_.clear();
    entry_.assign("@");
    fault_.clear();
    first_line_ = number;
    depth_ = 0;
    quoted_ = false;
    typed_ = false;
  }

  // One character between "@" and the opening brace: false (the "@" was no entry) when it is
  // neither a letter, a blank nor the opening.
  bool TypeCharacter(char c) {
    if (IsLetter(c)) {
      typed_ = true;
      return true;
    }
    if (c == ' ' || c == '\t') return true;
    if (typed_ && (c == '{' || c == '(')) {
      close_ = c == '{' ? '}' : ')';
      state_ = State::kBody;
      return true;
    }
    state_ = State::kOutside;  // an "@" in text, such as an e-mail address
    return false;
  }

  // Takes text up to the end of the entry or of the line; false when the sink stops.
  bool BodyPart(std::string_view& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '{') {
        ++depth_;
      } else if (c == '}' && depth_ > 0) {
        --depth_;
      } else if (c == '"' && depth_ == 0) {
        quoted_ = !quoted_;
      } else if (depth_ == 0 && !quoted_ && (c == close_ || c == '}')) {
        Append(text.substr(0, i + 1));
        text.remove_prefix(i + 1);
        state_ = State::kOutside;
        if (c != close_) {
          fault_ = context_.input.name() + ":" + std::to_string(first_line_) +
                   ": unbalanced brace: \"}\" with no \"{\" open";
        }
        return EntryDone();
      }
    }
    Append(text);
    text = {};
    return true;
  }

  void Append(std::string_view text) {
    if (!fault_.empty()) return;
    if (entry_.size() + text.size() > context_.limits.record_bytes) {
      fault_ = context_.input.name() + ":" + std::to_string(first_line_) + ": record longer than " +
               std::to_string(context_.limits.record_bytes) + " bytes";
      entry_ = std::string();
      return;
    }
    entry_.append(text);
  }

  bool Unbalanced(const std::string& reason) {
    state_ = State::kOutside;
    if (fault_.empty()) {
      fault_ = context_.input.name() + ":" + std::to_string(first_line_) + ": " + reason;
    }
    return Fault(fault_);
  }

  bool Fault(std::string message) {
    return pipeline_.Submit({{}, nullptr, std::move(message), 0}, 0);
  }

  bool EntryDone() {
    if (!fault_.empty()) return Fault(fault_);
    const std::string type = LowerAscii(type_);
    if (type == "comment" || type == "preamble") return true;
    if (type == "string") return DefineMacro();
    const std::size_t bytes = entry_.size();
    return pipeline_.Submit({std::move(entry_), &macros_, "", first_line_}, bytes);
  }

  // An @string entry, parsed here once the entries before it are done (they may not see its
  // macro, and its messages come after theirs); those after it see it.
  bool DefineMacro() {
    if (!pipeline_.Finish()) return false;
    EntryFields definition;
    std::string fault;
    std::vector<std::string> warnings;
    EntryParser parser(entry_, first_line_, macros_,
                       {context_.input.name(), context_.limits, &warnings});
    const bool parsed = parser.Parse(&definition, &fault);
    for (const std::string& warning : warnings) context_.sink.Warn(warning);
    if (!parsed) return context_.sink.Skip(fault);
    const std::string& value = definition.fields.front().second;
    const auto it = macros_.find(definition.key);
    const std::size_t replaced = it == macros_.end() ? 0 : it->second.size();
    if (macro_bytes_ - replaced + value.size() > context_.limits.string_bytes) {
      return context_.sink.Skip(context_.input.name() + ":" + std::to_string(first_line_) +
                                ": @string macros expand to more than " +
                                std::to_string(context_.limits.string_bytes) + " bytes");
    }
    macro_bytes_ = macro_bytes_ - replaced + value.size();
    macros_[definition.key] = value;
    return true;
  }

  ReaderContext& context_;
  RecordPipeline<BibtexItem, BibtexMapper> pipeline_;
  Macros macros_;  // as defined so far; entries in the pipeline read them
  std::size_t macro_bytes_ = 0;
  std::string type_;  // the entry's type
  State state_ = State::kOutside;
  std::string entry_;
  std::string fault_;
  long first_line_ = 0;
  int depth_ = 0;
  bool quoted_ = false;
  bool typed_ = false;
  char close_ = '}';
};

}  // namespace

bool ReadBibtexRecords(ReaderContext& context, std::string* error) {
  BibtexReader reader(context);
  return reader.Run(error);
}

}  // namespace velmorandet
