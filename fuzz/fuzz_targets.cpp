#include "fuzz_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "bank/bank.h"
#include "bank/bank_check.h"
#include "bank/bank_map.h"
#include "bank/conversion.h"
#include "bank/dictionary.h"
#include "bank/field_tables.h"
#include "bank/slot_scope.h"
#include "bank/text_expansion.h"
#include "app_session_target.h"
#include "bank_image.h"
#include "base/ascii_fold.h"
#include "check/check_command.h"
#include "formats/importer.h"
#include "formats/input_source.h"
#include "genrefs/reference_generator.h"
#include "mkbank/bank_builder.h"
#include "base/byte_ranges.h"
#include "formats/line_format_reader.h"
#include "query/expression_sets.h"
#include "query/query_expression.h"
#include "search/abstract_scan.h"
#include "search/context_match.h"
#include "search/group_query.h"
#include "search/number_file_format.h"
#include "search/object_references.h"
#include "search/dictionary_scan.h"
#include "search/title_check.h"
#include "ui/terminal_mapping.h"

namespace velmorandet::fuzz {
namespace {

constexpr FieldKind kFields[] = {kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors,
                                 kKeywords};
constexpr std::int32_t kProbedRecords = 300;  // records probed per file, past its end included
constexpr std::size_t kBankInputLength = 1 << 16;
constexpr std::size_t kTextInputLength = 1 << 14;
constexpr std::size_t kBuiltReferencesLimit = 64;

// Reports a broken promise and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
  std::abort();
}

std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The bank image written into the scratch directory, and the bank opened there (null when the
// image holds no bank, or its files cannot be mapped).
struct ImageBank {
  std::string dir;
  std::unique_ptr<Bank> bank;
};
ImageBank OpenImage(std::string_view image) {
  ImageBank opened{ScratchDirectory() + "bank/", nullptr};
  std::error_code ignored;
  std::filesystem::create_directories(opened.dir, ignored);
  UnpackBankImage(image, opened.dir);
  const std::string located = LocateBank(SearchOfDirectory(opened.dir, "fuzzed bank"));
  std::string error;
  if (!located.empty()) opened.bank = Bank::Open(located, &error);
  return opened;
}

// One past the last record the probes try: end cut to kProbedRecords, plus one.
std::int32_t ProbeEnd(std::int32_t end) { return std::min(end, kProbedRecords) + 1; }

bool Sound(const Bank& bank) { return CheckBank(bank, [](const BankProblem&) {}) == 0; }

// Reads the objects of kind's dictionary and searches each; gives their texts.
std::vector<std::string> ReadDictionary(const Bank& bank, FieldKind kind, bool sound) {
  std::vector<std::string> texts;
  const DictionaryObjects objects(bank, kind);
  BankView view(bank);
  OpenFileSet(view, 2, kind);
  std::string text;
  std::int32_t scratch = 0;
  for (ObjectNumber e = -1; e <= ProbeEnd(objects.End()); ++e) {
    objects.TextOf(e, text);
    ReadObjectText(view, kind, text, e, scratch);
    const DictionarySearch search = FindInDictionary(view, kind, text);
    if (search.position < 2) Broken("a dictionary search gave a position below 2");
    const bool object = e >= 2 && e < objects.End();
    if (sound && object && (search.not_found != 0 || search.position != e)) {
      Broken("object " + std::to_string(e) + " of a sound dictionary of kind " +
             std::to_string(kind) + " is not found by its text");
    }
    if (object) texts.push_back(text);
  }
  for (const char* key : {"", "A", "a", "\x7F", "\xFF", "ZZZZZZZZ"}) objects.Find(key);
  return texts;
}

void LookUpIndexNames(const Bank& bank, const std::vector<std::string>& names, bool sound) {
  for (const std::string& name : names) {
    const ReferenceNumber r = FindReferenceByIndex(bank, name);
    if (sound && !name.empty() && r < 2) {
      Broken("index name \"" + name + "\" of a sound bank leads to no reference");
    }
  }
  FindReferenceByIndex(bank, "");
}

void ReadReferences(const Bank& bank, FieldKind kind, ReferenceNumber bound) {
  BankView view(bank);
  std::vector<std::int32_t> small(3);
  std::vector<std::int32_t> large(2000);
  for (ReferenceNumber r = -1; r <= ProbeEnd(bound); ++r) {
    const int count = FieldValuesOfReference(view, r, small, kind);
    if (count < 0 || count > 3) Broken("a value list overran its list");
    const std::vector<std::string> texts = FieldValueTexts(view, r, kind, large);
    if (texts.size() > large.size()) Broken("more values than pointers");
  }
  std::vector<ObjectNumber> objects;
  for (ObjectNumber e = -2; e <= kProbedRecords; ++e) objects.push_back(e);
  for (const int limit : {0, 4, 1998}) {
    std::vector<ReferenceNumber> out(static_cast<std::size_t>(limit) + 1);
    const int n = ConvertObjectsToReferences(view, out, limit, objects, kind);
    if (n < 0 || n > limit + 1) Broken("a conversion overran its limit");
  }
}

void ReadAbstractsAndJournals(const Bank& bank, ReferenceNumber bound) {
  BankView view(bank);
  for (ReferenceNumber r = -1; r <= ProbeEnd(bound); ++r) ReferenceAbstract(view, r);
  ReadDictionary(bank, kJournalDictionaryAsDictionary, false);
  const DictionaryObjects journals(bank, kJournalDictionaryAsDictionary);
  const std::int32_t records = std::min(journals.TextEnd(), kProbedRecords);
  std::string text;
  OpenFileSet(view, 2, kJournalDictionary);
  for (std::int32_t n = 0; n <= records + 1; ++n) {
    ExpandJournal(view, text, static_cast<std::uint16_t>(n));
    if (text.size() > 499) Broken("a journal name longer than 499 characters");
  }
  ExpandJournal(view, text, 0xFFFF);
}

void ReadMap(const Bank& bank, ReferenceNumber bound) {
  const int pages = std::min(MapPageCountFor(bound), 2);
  std::vector<std::uint8_t> page(kMapPageBytes);
  {
    const BankMapCells cells(bank, bound);
    for (int p = 0; p < pages; ++p) cells.FillPage(page, p);
  }
  BankMapFile map;
  const std::string path = bank.PathOf(kBankMapFile);
  if (path.empty() || map.Open(path) == 0) return;
  for (int p = -1; p <= pages; ++p) {
    const int cells = map.ReadPage(p, page);
    if (cells < 0 || cells > kMapPageCells) Broken("a map page of more cells than a page has");
  }
}

int RunBankReads(const std::uint8_t* data, std::size_t size) {
  const ImageBank image = OpenImage(BytesOf(data, size));
  if (image.bank == nullptr) return 0;
  const Bank& bank = *image.bank;
  const bool sound = Sound(bank);
  const ReferenceNumber bound = ReadReferenceBound(bank);
  for (const FieldKind kind : kFields) {
    // The check leaves out the files of a field without a reference table: the system never
    // reads them.
    const bool checked = sound && bank.FieldPresent(kind);
    const std::vector<std::string> texts = ReadDictionary(bank, kind, checked);
    if (kind == kIndexNames) LookUpIndexNames(bank, texts, checked);
    ReadReferences(bank, kind, bound);
  }
  ReadAbstractsAndJournals(bank, bound);
  ReadMap(bank, bound);
  return 0;
}

int RunBankCheck(const std::uint8_t* data, std::size_t size) {
  const ImageBank image = OpenImage(BytesOf(data, size));
  long listed = 0;
  const long found = image.bank == nullptr
                         ? -1
                         : CheckBank(*image.bank, [&listed](const BankProblem& problem) {
                             ++listed;
                             if (FormatProblem(problem).find('\n') != std::string::npos) {
                               Broken("a problem of two lines");
                             }
                           });
  if (found >= 0 && listed > found + static_cast<long>(BankImageFileNames().size())) {
    Broken("more problems listed than found");
  }
  static std::FILE* const null = std::fopen("/dev/null", "w");
  const int status = RunCheckCommand({image.dir}, null, null);
  const int expected = found < 0 ? kCheckUnreadable : found == 0 ? kCheckSound : kCheckProblems;
  if (status != expected) Broken("the command's status disagrees with the check");
  return 0;
}

// References that a reader accepted must build, into a bank the check finds sound.
void ExpectSoundBankBuilt(const std::vector<SourceReference>& refs, const char* whose) {
  if (refs.empty() || refs.size() > kBuiltReferencesLimit) return;
  const std::string dir = ScratchDirectory() + "built/";
  BuildOptions options;
  options.force = true;
  std::string error;
  if (!WriteBank(refs, dir, options, &error)) {
    Broken(std::string(whose) + " references not built: " + error);
  }
  const std::unique_ptr<Bank> bank = Bank::Open(dir, &error);
  if (bank == nullptr) {
    Broken("the bank built from " + std::string(whose) + " references does not open: " + error);
  }
  std::string problems;
  if (CheckBank(*bank, [&](const BankProblem& p) { problems += FormatProblem(p) + "\n"; }) != 0) {
    Broken("the bank built from " + std::string(whose) + " references is not sound:\n" + problems);
  }
}

int RunReferenceParser(const std::uint8_t* data, std::size_t size) {
  std::istringstream in{std::string(BytesOf(data, size))};
  std::vector<SourceReference> refs;
  ParseReport report;
  if (!ParseReferences(in, "fuzz", &refs, &report)) {
    if (report.error.empty()) Broken("refused input without a message");
    return 0;
  }
  std::string error;
  if (AssignIndexNames(&refs, "fuzz", &error)) ExpectSoundBankBuilt(refs, "parsed");
  return 0;
}

// The importers: the first byte chooses the format (or, past the formats, recognition from the
// content and a neutral file name), the rest is the file.
constexpr ReferenceFormat kFormats[] = {ReferenceFormat::kLines, ReferenceFormat::kBibtex,
                                        ReferenceFormat::kRis, ReferenceFormat::kMedline,
                                        ReferenceFormat::kPubmedXml};

// Imports bytes as the file "fuzz.input" in format (nullopt: recognised); what the importer
// accepts must build into a sound bank, and what it refuses it must say why.
void ExpectImportedSoundly(std::string_view bytes, std::optional<ReferenceFormat> format,
                           const ImportOptions& options) {
  Importer importer(options);
  InputSource input;
  input.OpenText("fuzz.input", std::string(bytes));
  if (!importer.AddInput(input, format)) {
    if (importer.report().error.empty()) Broken("refused input without a message");
    return;
  }
  std::vector<SourceReference> refs;
  const bool handed = importer.Finish([&refs](SourceReference&& ref, const std::string&, std::string*) {
    refs.push_back(std::move(ref));
    return true;
  });
  if (!handed) {
    if (importer.report().error.empty()) Broken("refused references without a message");
    return;
  }
  for (const SourceReference& ref : refs) {
    for (const std::string* text : {&ref.id, &ref.title, &ref.journal, &ref.abstract, &ref.cc}) {
      if (!AllBytesWithin(*text, 0x20, 0x7E)) Broken("a text that is not printable ASCII");
    }
  }
  ExpectSoundBankBuilt(refs, "imported");
}

int RunImporters(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t choice = data[0] % (std::size(kFormats) + 1);
  const std::optional<ReferenceFormat> format =
      choice < std::size(kFormats) ? std::optional(kFormats[choice]) : std::nullopt;
  ExpectImportedSoundly(BytesOf(data + 1, size - 1), format, ImportOptions{});
  return 0;
}

// One reader: the first byte chooses --skip-bad (bit 0) and two mapping threads (bit 1); the
// limits are small, so that the inputs reach them.
int RunReader(ReferenceFormat format, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ImportOptions options;
  options.skip_bad = (data[0] & 1) != 0;
  options.threads = (data[0] & 2) != 0 ? 2 : 1;
  options.limits.record_bytes = 4096;
  options.limits.field_bytes = 1024;
  options.limits.authors = 40;
  options.limits.string_bytes = 4096;
  options.limits.xml_depth = 24;
  ExpectImportedSoundly(BytesOf(data + 1, size - 1), format, options);
  return 0;
}

int RunMedlineReader(const std::uint8_t* data, std::size_t size) {
  return RunReader(ReferenceFormat::kMedline, data, size);
}
int RunRisReader(const std::uint8_t* data, std::size_t size) {
  return RunReader(ReferenceFormat::kRis, data, size);
}
int RunBibtexReader(const std::uint8_t* data, std::size_t size) {
  return RunReader(ReferenceFormat::kBibtex, data, size);
}
int RunPubmedXmlReader(const std::uint8_t* data, std::size_t size) {
  return RunReader(ReferenceFormat::kPubmedXml, data, size);
}

// The test fixtures of a reader, each with the options byte in front.
std::vector<std::string> FixtureSeeds(const char* folder) {
  std::vector<std::string> seeds;
  std::error_code failed;
  const std::filesystem::path dir = std::filesystem::path(VELMORANDET_FIXTURES_DIR) / folder;
  for (const auto& entry : std::filesystem::directory_iterator(dir, failed)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (const char options : {'\0', '\3'}) seeds.push_back(options + bytes);
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

std::vector<std::string> MedlineSeeds() { return FixtureSeeds("medline"); }
std::vector<std::string> RisSeeds() { return FixtureSeeds("ris"); }
std::vector<std::string> BibtexSeeds() { return FixtureSeeds("bibtex"); }
std::vector<std::string> PubmedXmlSeeds() { return FixtureSeeds("pubmed-xml"); }

// A seed of the importers' target: the format's byte, then the text (appended: operator+ on a
// one-character string draws a false -Wrestrict warning from GCC 12).
std::string FormatSeed(char format, std::string_view text) {
  std::string seed(1, format);
  seed.append(text);
  return seed;
}

std::vector<std::string> ImporterSeeds() {
  std::vector<std::string> seeds = {
      FormatSeed('\x01',
          "@article{Smith1990,\n  author = {Smith, John and Doe, Ann},\n  title = {Alpha "
          "helices},\n  journal = {J. Mol. Biol.},\n  year = {1990},\n  volume = {215},\n"
          "  pages = {403--410},\n  doi = {10.1/x}\n}\n"),
      FormatSeed('\x02', "TY  - JOUR\nAU  - Kay, B.\nTI  - Beta sheets\nJO  - Nucleic "
          "Acids Res.\nPY  - 1991\nKW  - sheet\nAB  - An abstract.\nER  - \n"),
      FormatSeed('\x03', "PMID- 123\nTI  - Gamma turns\nAU  - Lee K\nTA  - FEBS Lett\n"
          "DP  - 1989\nAB  - Text of\n      the abstract.\n\n"),
      FormatSeed('\x04', "<PubmedArticleSet><PubmedArticle><MedlineCitation><PMID>7</PMID>"
          "<Article><ArticleTitle>Delta</ArticleTitle><Abstract><AbstractText Label=\"A\">x"
          "</AbstractText></Abstract><AuthorList><Author><LastName>Roe</LastName><Initials>R"
          "</Initials></Author></AuthorList></Article></MedlineCitation></PubmedArticle>"
          "</PubmedArticleSet>\n"),
      FormatSeed('\x05', genrefs::GeneratedLines(11, 2)),
  };
  return seeds;
}

NumberFileContents ReadNumbers(std::string_view bytes) {
  std::string copy(bytes);
  std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
  if (file == nullptr) return {};
  NumberFileContents contents = ReadNumberFileContents(file);
  std::fclose(file);
  return contents;
}

int RunNumberFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen wants a buffer
  const NumberFileContents contents = ReadNumbers(BytesOf(data, size));
  if (contents.status != NumberFileStatus::kRead) {
    if (!contents.numbers.empty()) Broken("numbers kept from a file that was not read");
    return 0;
  }
  if (contents.index_part && contents.names.size() != contents.numbers.size()) {
    Broken("an index part with a count other than the numbers'");
  }
  for (const std::string& name : contents.names) {
    // A name of 12 characters or more cannot be written back apart from the next one; an empty
    // name stands for a token too long to keep.
    if (name.empty() || name.size() >= 12) return 0;
  }
  std::string text = FormatNumberPart(contents.numbers);
  if (contents.index_part) text += FormatIndexPart(contents.names);
  const NumberFileContents again = ReadNumbers(text);
  if (again.status != NumberFileStatus::kRead || again.numbers != contents.numbers ||
      again.index_part != contents.index_part || again.names != contents.names) {
    Broken("a number file written again reads back otherwise:\n" + text);
  }
  return 0;
}

// The engine's input: a context (its length in the first byte), a byte of options (bit 0: the
// abstract search allows mismatches; bits 1-2: the allowance less 1), then a bank image.
struct EngineInput {
  std::string context;
  bool mismatches = false;
  int allowance = 1;
  std::string_view image;
};

EngineInput SplitEngineInput(std::string_view bytes) {
  EngineInput input;
  if (bytes.empty()) return input;
  const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[0]), bytes.size() - 1);
  input.context = std::string(bytes.substr(1, length));
  bytes.remove_prefix(1 + length);
  if (!bytes.empty()) {
    const auto options = static_cast<std::uint8_t>(bytes[0]);
    input.mismatches = (options & 1) != 0;
    input.allowance = ((options >> 1) & 3) + 1;
    bytes.remove_prefix(1);
  }
  input.image = bytes;
  return input;
}

// A reference list of an engine search: at most capacity + 1 entries, all of them references.
void ExpectReferenceList(std::span<const ReferenceNumber> list, int count, int capacity,
                         const char* what) {
  if (count < 0 || count > capacity + 1 || static_cast<std::size_t>(count) > list.size()) {
    Broken(std::string(what) + ": a count outside the list");
  }
  for (int i = 0; i < count; ++i) {
    if (list[static_cast<std::size_t>(i)] < 2) Broken(std::string(what) + ": a reference below 2");
  }
}

std::vector<ReferenceNumber> Sorted(std::span<const ReferenceNumber> list, int count) {
  std::vector<ReferenceNumber> sorted(list.begin(), list.begin() + count);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

// The searches of one field: the dictionary-context search, then its objects to references
// through both roads (they must agree on a sound bank when nothing overflows).
std::vector<ObjectNumber> SearchField(const Bank& bank, FieldKind kind, const ContextMatcher& matcher,
                                      bool sound) {
  constexpr int kCapacity = 1998;
  ObjectSearchProgress object_progress;
  const ObjectSearchResult found =
      SearchDictionaryObjects(bank, kind, matcher, kCapacity, object_progress);
  if (found.objects.size() > kCapacity + 1) Broken("a dictionary search overran its capacity");
  if (!std::is_sorted(found.objects.begin(), found.objects.end())) {
    Broken("dictionary search results out of ObjectNumber order");
  }
  ReferenceScanProgress progress;
  std::vector<ReferenceNumber> through_reverse(kCapacity + 1);
  std::vector<ReferenceNumber> by_scan(kCapacity + 1);
  const int converted =
      ReferencesOfObjects(bank, found.objects, kind, through_reverse, kCapacity, progress);
  const int scanned = ScanObjectReferences(bank, found.objects, kind, by_scan, kCapacity, progress);
  ExpectReferenceList(through_reverse, converted, kCapacity, "references of objects");
  ExpectReferenceList(by_scan, scanned, kCapacity, "scan of object references");
  if (!std::is_sorted(by_scan.begin(), by_scan.begin() + scanned) ||
      std::adjacent_find(by_scan.begin(), by_scan.begin() + scanned) != by_scan.begin() + scanned) {
    Broken("a reference scan not in increasing order or with a reference twice");
  }
  if (sound && bank.FieldPresent(kind) && converted <= kCapacity && scanned <= kCapacity &&
      Sorted(through_reverse, converted) != Sorted(by_scan, scanned)) {
    Broken("the reverse files and the reference tables of a sound bank disagree, kind " +
           std::to_string(kind));
  }
  return found.objects;
}

int RunEngineSearches(const std::uint8_t* data, std::size_t size) {
  const EngineInput input = SplitEngineInput(BytesOf(data, size));
  const ImageBank image = OpenImage(input.image);
  if (image.bank == nullptr) return 0;
  const Bank& bank = *image.bank;
  const bool sound = Sound(bank);
  const ContextMatcher substring(input.context, ContextRule::kSubstring);
  const ContextMatcher wildcard(input.context, ContextRule::kWildcard);
  std::vector<ObjectNumber> authors;
  std::vector<ObjectNumber> keywords;
  for (const FieldKind kind : kFields) {
    const std::vector<ObjectNumber> objects = SearchField(bank, kind, substring, sound);
    if (kind == kAuthors) authors = objects;
    if (kind == kKeywords) keywords = objects;
  }

  const ReferenceNumber bound = ReadReferenceBound(bank);
  std::vector<ReferenceNumber> candidates;
  for (ReferenceNumber r = 2; r < ProbeEnd(bound); ++r) candidates.push_back(r);
  TitleCheckProgress title_progress;
  MarkCandidatesHolding(bank, kTitles, wildcard, candidates, title_progress);

  GroupQuery query;
  query.title = input.context;
  if (!authors.empty()) query.author = authors.front();
  if (!keywords.empty()) query.keyword = keywords.back();
  GroupSteps steps(bank);
  constexpr int kGroupCapacity = 300;
  const std::vector<ReferenceNumber> group = SelectByGroup(query, steps, kGroupCapacity);
  ExpectReferenceList(group, static_cast<int>(group.size()), kGroupCapacity, "group selection");

  AbstractQuery abstract_query{input.context, input.mismatches, input.allowance};
  struct Hits : AbstractSearchProgress {
    bool Found(const AbstractHit& hit) override {
      if (hit.reference < 2 || hit.position < 1) Broken("an abstract hit outside the bank");
      return ++count < 2000;
    }
    int count = 0;
  } hits;
  SearchAbstracts(bank, abstract_query, hits);

  // The index-name lookup of number files, for all names at once, against one at a time.
  std::vector<std::string> names = {input.context, "", "SMITH90"};
  {
    const DictionaryObjects index(bank, kIndexNames);
    std::string text;
    for (ObjectNumber e = 2; e < std::min(index.End(), 40); ++e) {
      index.TextOf(e, text);
      names.push_back(text);
    }
  }
  ScanProgress progress;
  const std::optional<std::vector<ReferenceNumber>> all = ReferencesOfIndexNames(bank, names, progress);
  if (!all || all->size() != names.size()) Broken("the index names were not all looked up");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if ((*all)[i] != FindReferenceByIndex(bank, names[i])) {
      Broken("index name \"" + names[i] + "\" looked up with others gives another reference");
    }
  }
  return 0;
}

std::vector<std::string> BankSeeds();

std::vector<std::string> EngineSeeds() {
  std::vector<std::string> seeds;
  const std::vector<std::string> banks = BankSeeds();
  const char* contexts[] = {"ALPHA", "A-P", "DNA", "SMITH", "", "HE-IX"};
  for (std::size_t i = 0; i < banks.size(); ++i) {
    for (std::size_t c = i; c < std::size(contexts); c += banks.size()) {
      const std::string context = contexts[c];
      seeds.push_back(std::string(1, static_cast<char>(context.size())) + context +
                      static_cast<char>(c) + banks[i]);
    }
  }
  return seeds;
}

// Banks written by the builder, as images.
std::vector<std::string> BankSeeds() {
  std::vector<std::string> seeds;
  const std::string dir = ScratchDirectory() + "seed/";
  const auto add = [&](const std::vector<SourceReference>& refs, const BuildOptions& options) {
    BuildOptions forced = options;
    forced.force = true;
    std::string error;
    if (WriteBank(refs, dir, forced, &error)) seeds.push_back(PackBankImage(dir));
  };
  std::vector<SourceReference> refs(4);
  refs[0] = {"SMITH90", {"Smith J.", "Roe R."}, "Alpha helices of DNA", "J. Mol. Biol. 215:403-410(1990)",
             {"helix", "DNA-binding"}, "The first abstract, for the sequence analysis.", "cc one"};
  refs[1] = {"KAY91", {"Kay B."}, "Beta sheets", "Nucleic Acids Res. 19:1-9(1991)", {"sheet"}, "", ""};
  refs[2] = {"DOE92", {"Smith J."}, "Alpha helices of DNA", "J. Mol. Biol. 7:1(1992)", {}, "Short.", ""};
  refs[3] = {"LEE93", {"Lee K.", "Kay B."}, "Gamma turns (In)", "", {"DNA"}, "", "cc two"};
  add(refs, {});
  BuildOptions no_reverse;
  no_reverse.reverse_files = false;
  add(refs, no_reverse);
  std::istringstream in(genrefs::GeneratedLines(1994, 6));
  std::vector<SourceReference> parsed;
  ParseReport report;
  std::string error;
  if (ParseReferences(in, "seed", &parsed, &report) && AssignIndexNames(&parsed, "seed", &error)) {
    add(parsed, {});
  }
  return seeds;
}

std::vector<std::string> ReferenceParserSeeds() {
  std::vector<std::string> seeds = {
      "ID   SMITH90\nRA   Smith J.A., Jones B.;\nRT   Nucleotide sequence of the recA\n"
      "     gene\nRL   J. Mol. Biol. 215:403-410(1990)\nKW   DNA repair; recombination\n"
      "AB   The recA gene encodes a protein.\nCC   note\n//\n",
      "ID   KAY91 (Velmorandet bank 3 of 9)\r\nRA   Kay B.;\r\nRT   ABC transporters\r\n//\r\n",
      "RA   M\xC3\xBCller K.;\nRT   \xC3\x9C" "ber Proteine\n//\nRA   Kay B.;\nRT   t\n//\n",
  };
  seeds.push_back(genrefs::GeneratedLines(7, 3));
  return seeds;
}

std::vector<std::string> NumberFileSeeds() {
  const std::vector<std::int32_t> numbers = {2, 3, 5, 7, 11, 13, 17};
  const std::vector<std::string> names = {"SMITH90", "KAY91", "-", "DOE92", "A", "B", "C"};
  return {FormatNumberPart(numbers), FormatNumberPart(numbers) + FormatIndexPart(names),
          FormatNumberPart({}), " 2\r\n-5          2147483647\r\n 2\r\nX Y\r\n"};
}

std::uint32_t Word32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  }
  return value;
}

// The terminal's translations, as its reader uses them: the bytes after an Esc are taken one at
// a time until a sequence is complete or is none; every proper beginning of a complete sequence
// must have been incomplete, or the reader would have stopped early. The same bytes also go
// through the curses key, Alt and mouse-report translations.
int RunKeySequences(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = BytesOf(data, size);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start + 1;
    SequenceProgress progress = EscapeSequenceProgress(bytes.substr(start, 1));
    while (progress == SequenceProgress::kIncomplete && end < bytes.size()) {
      progress = EscapeSequenceProgress(bytes.substr(start, ++end - start));
    }
    const std::string_view sequence = bytes.substr(start, end - start);
    if (progress == SequenceProgress::kComplete) {
      KeyCodeForEscapeSequence(sequence);
      for (std::size_t n = 1; n < sequence.size(); ++n) {
        if (EscapeSequenceProgress(sequence.substr(0, n)) != SequenceProgress::kIncomplete) {
          Broken("a beginning of a complete key sequence is not incomplete");
        }
      }
    }
    start = end;
  }
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    const std::uint32_t word = Word32(bytes, at);
    KeyCodeFor(CursesKey{word, (word & 1) != 0});
    AltKeyCodeFor(static_cast<char32_t>(word >> 1));
    for (int buttons = 0; buttons < 4; ++buttons) {
      const std::vector<int> states = ButtonStatesAfter(buttons, word);
      if (states.size() > 2) Broken("a mouse report leads through more than two states");
      for (const int state : states) {
        if (state < 0 || state > 3) Broken("a button state outside the two buttons");
      }
    }
  }
  return 0;
}

std::vector<std::string> KeySequenceSeeds() {
  return {"[A[B[C[D[5~[6~[H[F[2~[3~OPOQ[11~", "[1;5A[<0;10;20M[<0;10;20m[M !!", "[200~x[201~",
          std::string("\x01\x01\x00\x00\x02\x00\x00\x00\x04\x00\x00\x00", 12)};
}

// The search expressions of velmorandet-query: a well-formed one is a postfix program that leaves
// one set, over distinct terms, and combines as sets combine; a faulty one is described with a
// place inside the text.
int RunQueryExpressions(const std::uint8_t* data, std::size_t size) {
  const std::string text(BytesOf(data, size));
  QueryExpression expression;
  ExpressionError error;
  if (!ParseQueryExpression(text, &expression, &error)) {
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    if (error.line < 1 || error.line > lines || error.column < 1 || error.message.empty()) {
      Broken("an error without a place in the text");
    }
    DescribeExpressionError(text, error);
    return 0;
  }
  for (std::size_t i = 0; i < expression.terms.size(); ++i) {
    const ExpressionTerm& term = expression.terms[i];
    if (term.field == TermField::kYear && term.years.first > term.years.last) {
      Broken("a year range backwards");
    }
    for (std::size_t j = 0; j < i; ++j) {
      const ExpressionTerm& other = expression.terms[j];
      const bool same_text = term.field == TermField::kYear
                                 ? other.years == term.years
                                 : UpperAscii(other.text) == UpperAscii(term.text);
      if (other.field == term.field && same_text) Broken("a term kept twice");
    }
  }
  // Term i holds the references 2..199 whose number has bit i % 7 set: the program's bitmaps
  // against sets combined here.
  constexpr ReferenceNumber kBound = 200;
  std::vector<std::vector<ReferenceNumber>> term_references(expression.terms.size());
  for (std::size_t i = 0; i < expression.terms.size(); ++i) {
    for (ReferenceNumber r = 2; r < kBound; ++r) {
      if (((r >> (i % 7)) & 1) != 0) term_references[i].push_back(r);
    }
  }
  std::vector<std::set<ReferenceNumber>> stack;
  for (const ExpressionStep& step : expression.steps) {
    if (step.op == ExpressionOp::kTerm) {
      if (step.term < 0 || static_cast<std::size_t>(step.term) >= expression.terms.size()) {
        Broken("a step naming no term");
      }
      const auto& refs = term_references[static_cast<std::size_t>(step.term)];
      stack.emplace_back(refs.begin(), refs.end());
      continue;
    }
    if (stack.size() < 2) Broken("an operator without two sets");
    const std::set<ReferenceNumber> right = std::move(stack.back());
    stack.pop_back();
    std::set<ReferenceNumber>& left = stack.back();
    std::set<ReferenceNumber> both;
    const auto into = std::inserter(both, both.end());
    if (step.op == ExpressionOp::kAnd) {
      std::set_intersection(left.begin(), left.end(), right.begin(), right.end(), into);
    } else if (step.op == ExpressionOp::kOr) {
      std::set_union(left.begin(), left.end(), right.begin(), right.end(), into);
    } else {
      std::set_difference(left.begin(), left.end(), right.begin(), right.end(), into);
    }
    left = std::move(both);
  }
  if (stack.size() != 1) Broken("a program that does not leave one set");
  const std::vector<ReferenceNumber> combined = CombineTerms(expression, term_references, kBound);
  if (!std::equal(combined.begin(), combined.end(), stack.front().begin(), stack.front().end())) {
    Broken("the bitmaps combine otherwise than the sets");
  }
  return 0;
}

std::vector<std::string> QueryExpressionSeeds() {
  return {"kinase[ti] AND (smith j[au] OR \"jones a\"[au]) NOT 1990:1995[dp]",
          "a OR b AND c NOT d e f[kw]",
          "((z-dna))[ti]",
          "kinase[ti] OR) x",
          "\"\"[ab]",
          "1995:1990[dp] x[nm] y[JO] z [ Ab ]",
          "a\n  OR b )"};
}

// Tours of the commands over the builder's banks.
std::vector<std::string> AppSessionSeeds() {
  const std::vector<std::string> banks = BankSeeds();
  const auto key = [](int index) { return std::string(1, static_cast<char>(index)); };
  const std::string enter = key(0), esc = key(1), up = key(2), down = key(3), pgdn = key(7),
                    f1 = key(10), yes = key(14), no = key(15);
  const std::string typed_alpha = "\xA1\xAC\xB0\xA8\xA1";  // "ALPHA" as typed characters
  const std::vector<std::string> scripts = {
      enter + enter + down + down + pgdn + esc + esc,                      // SHOW_DICTIONARY
      down + enter + f1 + esc + down + esc,                                 // SHOW_OBJECT
      down + down + down + down + down + down + enter + down + enter + no + typed_alpha + enter +
          esc + esc + esc,                                                  // SELECT_REF
      std::string("\xC5\x14\x08") + up + up + enter + no + esc,          // a click, SYSTEM
      down + down + down + down + down + down + down + enter + enter + "\xF3" + esc,  // I/O
      down + down + down + down + enter + yes + enter + esc,                // CHANGE_BUFFER
  };
  std::vector<std::string> seeds;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    seeds.push_back(AppSessionInput(scripts[i], banks.empty() ? "" : banks[i % banks.size()]));
  }
  return seeds;
}

}  // namespace

const std::vector<FuzzTarget>& FuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"bank_reads", RunBankReads, BankSeeds, kBankInputLength},
      {"bank_check", RunBankCheck, BankSeeds, kBankInputLength},
      {"reference_parser", RunReferenceParser, ReferenceParserSeeds, kTextInputLength},
      {"number_file", RunNumberFile, NumberFileSeeds, kTextInputLength},
      {"engine_searches", RunEngineSearches, EngineSeeds, kBankInputLength},
      {"app_session", RunAppSession, AppSessionSeeds, kBankInputLength},
      {"key_sequences", RunKeySequences, KeySequenceSeeds, kTextInputLength},
      {"importers", RunImporters, ImporterSeeds, kTextInputLength},
      {"medline_reader", RunMedlineReader, MedlineSeeds, kTextInputLength},
      {"ris_reader", RunRisReader, RisSeeds, kTextInputLength},
      {"bibtex_reader", RunBibtexReader, BibtexSeeds, kTextInputLength},
      {"pubmed_xml_reader", RunPubmedXmlReader, PubmedXmlSeeds, kTextInputLength},
      {"query_expressions", RunQueryExpressions, QueryExpressionSeeds, kTextInputLength},
  };
  return targets;
}

const FuzzTarget* FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : FuzzTargets()) {
    if (name == target.name) return &target;
  }
  return nullptr;
}

}  // namespace velmorandet::fuzz
