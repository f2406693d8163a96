#include "fuzz_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "bank/bank.h"
#include "bank/bank_check.h"
#include "bank/bank_map.h"
#include "bank/conversion.h"
#include "bank/dictionary.h"
#include "bank/record_access.h"
#include "bank/text_expansion.h"
#include "bank_image.h"
#include "check/check_command.h"
#include "genrefs/reference_generator.h"
#include "io/number_file.h"
#include "mkbank/bank_builder.h"
#include "mkbank/reference_parser.h"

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

// The bank in the scratch directory, written from image.
void AimAtImage(Bank& bank, std::string_view image) {
  const std::string dir = ScratchDirectory() + "bank/";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  UnpackBankImage(image, dir);
  bank.search.candidates = {dir};
  bank.search.setting_note = "fuzzed bank";
  bank.overflow_warning = [](const char*) {};
}

// One past the last record the probes try in the slot's file: its EndRecord, cut to the file and
// to kProbedRecords, plus one.
std::int32_t ProbeEnd(const Bank& bank, BankSlot slot, int size) {
  return std::min(ReadableEndRecord(bank, slot, size), kProbedRecords) + 1;
}

bool Sound(Bank& bank) {
  Bank copy;
  copy.search = bank.search;
  return CheckBank(copy, [](const BankProblem&) {}) == 0;
}

void ReadDictionary(Bank& bank, FieldKind kind, bool sound) {
  OpenFileSet(bank, 2, kind);
  std::string text;
  std::int32_t scratch = 0;
  const std::int32_t end = ProbeEnd(bank, BankSlot::kDictionary, 4);
  for (std::int32_t e = -1; e <= end; ++e) {
    ReadObjectText(bank, kind, text, e, scratch);
    const DictionarySearch search = FindInDictionary(bank, kind, text);
    if (search.position < 2) Broken("a dictionary search gave a position below 2");
    if (sound && e >= 2 && e < EndRecord(bank, BankSlot::kDictionary) &&
        (search.not_found != 0 || search.position != e)) {
      Broken("object " + std::to_string(e) + " of a sound dictionary of kind " +
             std::to_string(kind) + " is not found by its text");
    }
    if (kind == kIndexNames && sound && e >= 2 && !text.empty()) {
      const ReferenceNumber r = FindReferenceByIndex(bank, text);
      OpenFileSet(bank, 2, kind);
      if (r < 2) Broken("index name \"" + text + "\" of a sound bank leads to no reference");
    }
  }
  for (const char* key : {"", "A", "a", "\x7F", "\xFF", "ZZZZZZZZ"}) FindInDictionary(bank, kind, key);
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);
}

void ReadReferences(Bank& bank, FieldKind kind, std::int32_t bound) {
  std::vector<std::int32_t> small(3);
  std::vector<std::int32_t> large(2000);
  for (std::int32_t r = -1; r <= std::min(bound, kProbedRecords) + 1; ++r) {
    const int count = FieldValuesOfReference(bank, r, small, kind);
    if (count < 0 || count > 3) Broken("a value list overran its list");
    const std::vector<std::string> texts = FieldValueTexts(bank, r, kind, large);
    if (texts.size() > large.size()) Broken("more values than pointers");
  }
  std::vector<std::int32_t> objects;
  for (std::int32_t e = -2; e <= kProbedRecords; ++e) objects.push_back(e);
  for (const int limit : {0, 4, 1998}) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(limit) + 1);
    const int n = ConvertObjectsToReferences(bank, out, limit, objects, kind);
    if (n < 0 || n > limit + 1) Broken("a conversion overran its limit");
  }
}

void ReadAbstractsJournalsAndMap(Bank& bank, std::int32_t bound) {
  std::string text;
  for (std::int32_t r = -1; r <= std::min(bound, kProbedRecords) + 1; ++r) {
    ReferenceAbstract(bank, r);
  }
  OpenFileSet(bank, 2, kJournalDictionaryAsDictionary);
  std::int32_t scratch = 0;
  const std::int32_t end = ProbeEnd(bank, BankSlot::kDictionary, 4);
  for (std::int32_t e = -1; e <= end; ++e) {
    ReadObjectText(bank, kJournalDictionaryAsDictionary, text, e, scratch);
  }
  FindInDictionary(bank, kJournalDictionaryAsDictionary, "J");
  CloseSlot(bank, BankSlot::kDictionary);
  CloseSlot(bank, BankSlot::kText);
  const std::int32_t journals = ProbeEnd(bank, BankSlot::kJournalText, 8);
  for (std::int32_t n = 0; n <= journals; ++n) {
    ExpandJournal(bank, text, static_cast<std::uint16_t>(n));
    if (text.size() > 499) Broken("a journal name longer than 499 characters");
  }
  ExpandJournal(bank, text, 0xFFFF);

  OpenFileSet(bank, 0, kIndexNames);
  OpenFileSet(bank, 2, kIndexNames);
  const std::int32_t index_end = EndRecord(bank, BankSlot::kValue);
  const int pages = std::min(MapPageCountFor(bound), 2);
  for (std::int32_t r = -1; r <= pages * kMapPageCells + 1; ++r) {
    BankMapCharacter(bank, r, bound, index_end);
  }
  for (const BankSlot slot : {BankSlot::kValue, BankSlot::kDictionary, BankSlot::kText}) {
    std::uint8_t record[8];
    for (const std::int32_t n : {INT32_MIN, -1, 0, INT32_MAX}) ReadRecord(bank, slot, n, 8, record);
    CloseSlot(bank, slot);
  }
}

int RunBankReads(const std::uint8_t* data, std::size_t size) {
  Bank bank;
  AimAtImage(bank, BytesOf(data, size));
  if (ProbeBankConfiguration(bank) == 0) return 0;
  const bool sound = Sound(bank);
  OpenFileSet(bank, 0, kJournalReferences);
  const std::int32_t bound = ReadableEndRecord(bank, BankSlot::kValue, 4);
  CloseSlot(bank, BankSlot::kValue);
  for (const FieldKind kind : kFields) {
    ReadDictionary(bank, kind, sound);
    ReadReferences(bank, kind, bound);
  }
  ReadAbstractsJournalsAndMap(bank, bound);
  return 0;
}

int RunBankCheck(const std::uint8_t* data, std::size_t size) {
  Bank bank;
  AimAtImage(bank, BytesOf(data, size));
  long listed = 0;
  const long found = CheckBank(bank, [&listed](const BankProblem& problem) {
    ++listed;
    if (FormatProblem(problem).find('\n') != std::string::npos) Broken("a problem of two lines");
  });
  if (found >= 0 && listed > found + static_cast<long>(BankImageFileNames().size())) {
    Broken("more problems listed than found");
  }
  static std::FILE* const null = std::fopen("/dev/null", "w");
  const int status = RunCheckCommand({bank.search.candidates[0]}, null, null);
  const int expected = found < 0 ? kCheckUnreadable : found == 0 ? kCheckSound : kCheckProblems;
  if (status != expected) Broken("the command's status disagrees with the check");
  return 0;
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
  if (!AssignIndexNames(&refs, "fuzz", &error) || refs.empty() ||
      refs.size() > kBuiltReferencesLimit) {
    return 0;
  }
  const std::string dir = ScratchDirectory() + "built/";
  BuildOptions options;
  options.force = true;
  if (!WriteBank(refs, dir, options, &error)) Broken("parsed references not built: " + error);
  Bank bank;
  bank.search.candidates = {dir};
  std::string problems;
  if (CheckBank(bank, [&](const BankProblem& p) { problems += FormatProblem(p) + "\n"; }) != 0) {
    Broken("the bank built from parsed references is not sound:\n" + problems);
  }
  return 0;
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
  genrefs::ReferenceGenerator generator(1994);
  genrefs::GeneratedReference generated;
  std::string lines;
  for (int i = 0; i < 6; ++i) {
    generator.Next(generated);
    genrefs::AppendReferenceLines(generated, lines);
  }
  std::istringstream in(lines);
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
  genrefs::ReferenceGenerator generator(7);
  genrefs::GeneratedReference generated;
  std::string lines;
  for (int i = 0; i < 3; ++i) {
    generator.Next(generated);
    genrefs::AppendReferenceLines(generated, lines);
  }
  seeds.push_back(lines);
  return seeds;
}

std::vector<std::string> NumberFileSeeds() {
  const std::vector<std::int32_t> numbers = {2, 3, 5, 7, 11, 13, 17};
  const std::vector<std::string> names = {"SMITH90", "KAY91", "-", "DOE92", "A", "B", "C"};
  return {FormatNumberPart(numbers), FormatNumberPart(numbers) + FormatIndexPart(names),
          FormatNumberPart({}), " 2\r\n-5          2147483647\r\n 2\r\nX Y\r\n"};
}

}  // namespace

const std::vector<FuzzTarget>& FuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"bank_reads", RunBankReads, BankSeeds, kBankInputLength},
      {"bank_check", RunBankCheck, BankSeeds, kBankInputLength},
      {"reference_parser", RunReferenceParser, ReferenceParserSeeds, kTextInputLength},
      {"number_file", RunNumberFile, NumberFileSeeds, kTextInputLength},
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
