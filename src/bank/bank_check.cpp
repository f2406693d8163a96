#include "bank/bank_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "bank/bank_map.h"
#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "bank/field_tables.h"
#include "bank/file_bytes.h"
#include "bank/motif_index.h"
#include "bank/slot_scope.h"
#include "bank/text_expansion.h"
#include "bank/word_tables.h"

namespace velmorandet {
namespace {

constexpr int kFirstWordCode = 127;
constexpr int kLastWordCode = 253;
constexpr std::uint8_t kEscape = 255;
constexpr std::size_t kJournalNameLimit = 499;
constexpr std::size_t kExcerptLength = 40;


std::string Number(std::int64_t n) { return std::to_string(n); }
std::string Record(std::int64_t n) { return "record " + Number(n); }

// A text as a message shows it: in double quotes, bytes outside 32..126 as blanks, cut.
std::string Quoted(std::string text) {
  MakePrintable(text);
  if (text.size() > kExcerptLength) text = text.substr(0, kExcerptLength) + "...";
  return "\"" + text + "\"";
}

// A single byte as a message shows it: 'x' when printable, else its value.
std::string ByteName(std::uint8_t c) {
  if (c >= 32 && c <= 126) return std::string("'") + static_cast<char>(c) + "'";
  return "byte " + Number(c);
}

std::string FieldName(FieldKind kind) {
  switch (kind) {
    case kAbstracts: return "abstracts";
    case kIndexNames: return "index names";
    case kTitles: return "titles";
    case kCcField: return "cc field";
    case kJournalReferences: return "journal references";
    case kAuthors: return "authors";
    case kKeywords: return "keywords";
    default: return "field " + Number(kind);
  }
}

// The objects of a dictionary: the TextPointer of each, and the object of each TextPointer.
struct ObjectTable {
  std::vector<std::pair<TextPointer, ObjectNumber>> by_pointer;  // sorted
  void Add(TextPointer p, ObjectNumber e) { by_pointer.emplace_back(p, e); }
  void Seal() { std::sort(by_pointer.begin(), by_pointer.end()); }
  // The first object whose TextPointer is p, or 0.
  ObjectNumber ObjectAt(TextPointer p) const {
    const auto it = std::lower_bound(by_pointer.begin(), by_pointer.end(),
                                     std::make_pair(p, ObjectNumber{0}));
    return it != by_pointer.end() && it->first == p ? it->second : 0;
  }
};

// A reference holding an object: from the reference tables, or named by a reverse run (at
// record `place` of the reverse list).
struct Holding {
  ObjectNumber object;
  ReferenceNumber reference;
  std::int32_t place = 0;
  bool operator<(const Holding& other) const {
    return std::tie(object, reference) < std::tie(other.object, other.reference);
  }
  bool operator==(const Holding& other) const {
    return object == other.object && reference == other.reference;
  }
};

class BankChecker {
 public:
  BankChecker(const Bank& bank, const std::function<void(const BankProblem&)>& report)
      : bank_(bank), view_(bank), report_(report) {}

  long Run() {
    journal_text_ = View(kJournalTextFile, kTextRecordBytes);
    rules_.FindReferenceBound();
    CheckJournalDictionary();
    CheckAbstracts();
    for (const FieldKind kind : kFieldsOfReferences) CheckField(kind);
    CheckBankMap();
    for (const auto& [file, count] : per_file_) {
      if (count > kProblemsListedPerFile) {
        report_({file, "", Number(count - kProblemsListedPerFile) + " further problems not listed"});
      }
    }
    return problems_;
  }

 private:
  // Whether a further problem of file would be listed (texts for its message are worth making).
  bool Listing(const std::string& file) const {
    const auto it = per_file_.find(file);
    return it == per_file_.end() || it->second < kProblemsListedPerFile;
  }

  void Problem(const std::string& file, std::string place, std::string message) {
    ++problems_;
    if (++per_file_[file] <= kProblemsListedPerFile) {
      report_({file, std::move(place), std::move(message)});
    }
  }

  RecordFileView View(const std::string& name, int record_size) {
    return rules_.View(name, record_size);
  }
  RecordFileView Required(const std::string& name, int record_size, const std::string& needed_by) {
    return rules_.Required(name, record_size, needed_by);
  }

  bool JournalNameStartsAt(std::int64_t n) const {
    if (!journal_index_present_) return journal_text_.IsDataRecord(n);
    return std::binary_search(journal_starts_.begin(), journal_starts_.end(), n);
  }

  // What is wrong with the coded text at record p of text (a field of kind), "" when nothing.
  // outside is set when p names no data record.
  std::string CodedTextProblem(const RecordFileView& text, FieldKind kind, TextPointer p,
                               bool* outside) const {
    *outside = !text.IsDataRecord(p);
    if (*outside) return "TextPointer " + text.Outside(p);
    const std::uint8_t* data = FileBytes::Of(text.file).data();
    const std::uint64_t start = text.Offset(p);
    const std::uint64_t length = data[start] | static_cast<std::uint64_t>(data[start + 1]) << 8;
    if (start + 2 + length > text.DataLimit()) {
      return "the text of " + Number(static_cast<std::int64_t>(length)) +
             " code bytes runs past the EndRecord";
    }
    const std::size_t table_size = WordTable(kind).size();
    const std::uint8_t* code = data + start + 2;
    for (std::uint64_t i = 0; i < length; ++i) {
      const std::uint8_t c = code[i];
      if (c >= kFirstWordCode && c <= kLastWordCode &&
          static_cast<std::size_t>(c - kFirstWordCode) >= table_size) {
        return "code byte " + Number(c) + " has no entry in the word table of the " +
               FieldName(kind);
      }
      if (c != kEscape) continue;
      if (i + 2 >= length) return "a journal escape lacks its two pointer bytes";
      const int n = code[i + 1] << 8 | code[i + 2];
      if (!JournalNameStartsAt(n)) {
        return "a journal escape names record " + Number(n) +
               " of joudic.ban, which starts no journal name";
      }
      i += 2;
    }
    return "";
  }

  // Reports objects that are not strictly after the object before them.
  class OrderCheck {
   public:
    OrderCheck(BankChecker& checker, const std::string& file) : checker_(checker), file_(file) {}
    void Next(ObjectNumber e, std::string text) {
      if (previous_ != 0) {
        const int order = CompareDictionary(previous_text_, text);
        if (order == 0) {
          checker_.Problem(file_, Record(e), "object " + Number(e) + " " + Quoted(text) +
                                                 " repeats object " + Number(previous_));
        } else if (order > 0) {
          checker_.Problem(file_, Record(e),
                           "object " + Number(e) + " " + Quoted(text) + " sorts before object " +
                               Number(previous_) + " " + Quoted(previous_text_));
        }
      }
      previous_ = e;
      previous_text_ = std::move(text);
    }

   private:
    BankChecker& checker_;
    const std::string& file_;
    ObjectNumber previous_ = 0;
    std::string previous_text_;
  };

  void CheckJournalDictionary() {
    const RecordFileView index = Required(kJournalIndexFile, kTableRecordBytes,
                                          "the journal dictionary");
    journal_index_present_ = index.present();
    if (!journal_text_.present()) return;
    OrderCheck order(*this, index.name);
    for (std::int32_t e = 2; e < index.usable_end; ++e) {
      const TextPointer p = index.Int32(e);
      if (!journal_text_.IsDataRecord(p)) {
        Problem(index.name, Record(e), "TextPointer " + journal_text_.Outside(p));
        continue;
      }
      std::string name;
      const std::string problem = JournalNameProblem(p, &name);
      if (!problem.empty()) {
        Problem(journal_text_.name, Record(p), "journal name of object " + Number(e) + ": " + problem);
        continue;
      }
      journal_starts_.push_back(p);
      order.Next(e, std::move(name));
    }
    std::sort(journal_starts_.begin(), journal_starts_.end());
  }

  // What is wrong with the journal name at record p of joudic.ban (a data record), "" when
  // nothing; *name receives it.
  std::string JournalNameProblem(TextPointer p, std::string* name) const {
    const std::uint8_t* data = FileBytes::Of(journal_text_.file).data();
    const std::uint64_t limit = journal_text_.DataLimit();
    for (std::uint64_t i = journal_text_.Offset(p); i < limit; ++i) {
      const std::uint8_t c = data[i];
      if (c == 0) {
        if (name->size() > kJournalNameLimit) {
          return "longer than " + Number(kJournalNameLimit) + " characters";
        }
        return "";
      }
      if (c >= kFirstWordCode && c != 254) return ByteName(c) + " is no character of a name";
      name->push_back(static_cast<char>(c));
    }
    return "no closing 0 before the EndRecord";
  }

  void CheckAbstracts() {
    const RecordFileView table = View(ReferenceTableName(kAbstracts), kTableRecordBytes);
    if (!table.present()) {
      CheckMotifIndex(table, RecordFileView());
      return;
    }
    rules_.CheckTableBound(table);
    const RecordFileView text = Required(TextFileName(kAbstracts), kTextRecordBytes, table.name);
    CheckMotifIndex(table, text);
    if (!text.present()) return;
    for (std::int32_t r = 2; r < table.usable_end; ++r) {
      const TextPointer p = table.Int32(r);
      if (p == 0) continue;
      bool outside = false;
      const std::string problem = CodedTextProblem(text, kAbstracts, p, &outside);
      if (problem.empty()) continue;
      if (outside) {
        Problem(table.name, Record(r), problem);
      } else {
        Problem(text.name, Record(p), "abstract of reference " + Number(r) + ": " + problem);
      }
    }
  }

  // abmotif.ban, when there is one: the index that the abstracts make, byte for byte.
  void CheckMotifIndex(const RecordFileView& table, const RecordFileView& text) {
    if (rules_.MotifIndexOf(table, text) == nullptr) return;
    const std::span<const std::uint8_t> index_bytes = FileBytes::Of(bank_.File(kMotifIndexFile));
    const std::string_view bytes(reinterpret_cast<const char*>(index_bytes.data()),
                                 index_bytes.size());
    const std::string expected = MotifIndexOfAbstracts(table.end_record, text.file->size());
    if (expected == bytes) return;
    std::size_t at = 0;
    while (at < expected.size() && at < bytes.size() && expected[at] == bytes[at]) ++at;
    Problem(kMotifIndexFile, "byte " + Number(static_cast<std::int64_t>(at)),
            "differs from the index the abstracts make (" + Number(static_cast<std::int64_t>(bytes.size())) +
                " bytes, " + Number(static_cast<std::int64_t>(expected.size())) + " expected)");
  }

  // The motif index of the bank's abstracts, as the builder writes it.
  std::string MotifIndexOfAbstracts(std::int32_t reference_end, std::uint64_t abstract_file_bytes) {
    SlotScope slots(view_);
    slots.FileSet(0, kAbstracts).FileSet(1, kAbstracts);
    MotifIndexWriter writer;
    std::string index(kMotifHeaderBytes, '\0');
    std::string abstract;
    for (std::int32_t r = 2; r < reference_end; ++r) {
      if (ExpandAbstract(view_, r, abstract, kAbstracts) == 1) writer.Add(r, abstract);
      index += writer.TakeSegments();
    }
    index += writer.Finish(reference_end, abstract_file_bytes);
    const std::string header = writer.Header();
    index.replace(0, header.size(), header);
    return index;
  }

  // The objects of kind's dictionary, each text checked and the order verified; file set 2 of
  // kind is open.
  ObjectTable CheckDictionary(FieldKind kind, const RecordFileView& index,
                              const RecordFileView& text) {
    ObjectTable objects;
    OrderCheck order(*this, index.name);
    std::string expanded;
    for (std::int32_t e = 2; e < index.usable_end; ++e) {
      const TextPointer p = index.Int32(e);
      bool outside = false;
      const std::string problem = CodedTextProblem(text, kind, p, &outside);
      if (!outside) objects.Add(p, e);
      if (!problem.empty()) {
        if (outside) {
          Problem(index.name, Record(e), problem);
        } else {
          Problem(text.name, Record(p), "text of object " + Number(e) + ": " + problem);
        }
        continue;
      }
      ExpandText(view_, kind, expanded, p);
      order.Next(e, expanded);
    }
    objects.Seal();
    return objects;
  }

  std::string ObjectText(FieldKind kind, ObjectNumber e) {
    std::string text;
    std::int32_t scratch = 0;
    ReadObjectText(view_, kind, text, e, scratch);
    return Quoted(text);
  }

  // The object of value p of a reference, or 0 after reporting at (file, place).
  ObjectNumber ObjectOfValue(const ObjectTable& objects, const RecordFileView& text,
                             const std::string& dictionary, TextPointer p, const std::string& file,
                             std::string place, const std::string& whose) {
    const ObjectNumber e = objects.ObjectAt(p);
    if (e != 0) return e;
    Problem(file, std::move(place),
            whose + "TextPointer " +
                (text.present() && !text.IsDataRecord(p) ? text.Outside(p)
                                                         : Number(p) + " starts no object of " +
                                                               dictionary));
    return 0;
  }

  // The (object, reference) pairs that the reference table (and value lists) give, sorted, each
  // once; every value checked against the dictionary.
  std::vector<Holding> ReferenceHoldings(FieldKind kind, const RecordFileView& table,
                                         const RecordFileView& text,
                                         const std::string& dictionary,
                                         const ObjectTable& objects) {
    std::vector<Holding> holdings;
    if (!IsMultiValued(kind)) {
      for (std::int32_t r = 2; r < table.usable_end; ++r) {
        const TextPointer p = table.Int32(r);
        if (p == 0) continue;
        const ObjectNumber e = ObjectOfValue(objects, text, dictionary, p, table.name, Record(r), "");
        if (e != 0) holdings.push_back({e, r});
      }
    } else {
      ValueListHoldings(kind, table, text, dictionary, objects, holdings);
    }
    std::sort(holdings.begin(), holdings.end());
    holdings.erase(std::unique(holdings.begin(), holdings.end()), holdings.end());
    return holdings;
  }

  void ValueListHoldings(FieldKind kind, const RecordFileView& table, const RecordFileView& text,
                         const std::string& dictionary, const ObjectTable& objects,
                         std::vector<Holding>& holdings) {
    const RecordFileView list = Required(ValueListFileName(kind), kTableRecordBytes, table.name);
    if (!list.present()) return;
    // The reference whose run holds each record of the list (0: none yet): runs may not overlap,
    // which also keeps the check linear on a damaged table.
    std::vector<ReferenceNumber> owner(static_cast<std::size_t>(std::max(list.usable_end, 0)), 0);
    for (std::int32_t r = 2; r < table.usable_end; ++r) {
      const std::int32_t start = table.Int32(r);
      if (start == 0) continue;
      if (!list.IsDataRecord(start)) {
        Problem(table.name, Record(r), "run start " + list.Outside(start));
        continue;
      }
      if (owner[start] != 0) {
        Problem(table.name, Record(r), "run start " + Number(start) +
                                           " lies inside the run of reference " +
                                           Number(owner[start]));
        continue;
      }
      const std::string whose = "value of reference " + Number(r) + ": ";
      std::int32_t s = start;
      for (; list.IsDataRecord(s); ++s) {
        if (owner[s] != 0) {
          Problem(list.name, Record(s), "the run of reference " + Number(r) +
                                            " runs into the run of reference " + Number(owner[s]));
          break;
        }
        owner[s] = r;
        const TextPointer p = list.Int32(s);
        if (p == 0) break;
        const ObjectNumber e = ObjectOfValue(objects, text, dictionary, p, list.name, Record(s), whose);
        if (e != 0) holdings.push_back({e, r});
      }
      if (!list.IsDataRecord(s)) {
        Problem(list.name, Record(start), "the run of reference " + Number(r) +
                                              " has no closing 0 before the EndRecord");
      }
    }
  }

  void CheckField(FieldKind kind) {
    const RecordFileView table = View(ReferenceTableName(kind), kTableRecordBytes);
    if (!table.present()) return;
    rules_.CheckTableBound(table);
    const RecordFileView text = Required(TextFileName(kind), kTextRecordBytes, table.name);
    const RecordFileView index = Required(DictionaryIndexName(kind), kTableRecordBytes, table.name);
    SlotScope slots(view_);
    slots.FileSet(2, kind);
    ObjectTable objects;
    if (text.present() && index.present()) objects = CheckDictionary(kind, index, text);
    const std::vector<Holding> holdings =
        ReferenceHoldings(kind, table, text, index.name, objects);
    if (text.present() && index.present()) CheckEveryObjectHeld(kind, index, objects, holdings);
    if (index.present() && text.present()) CheckReverseFiles(kind, table, index, holdings);
  }

  // A dictionary holds the values of references only: every object is held by one at least.
  void CheckEveryObjectHeld(FieldKind kind, const RecordFileView& index,
                            const ObjectTable& objects, const std::vector<Holding>& holdings) {
    std::vector<bool> readable(static_cast<std::size_t>(std::max(index.usable_end, 0)), false);
    for (const auto& [pointer, e] : objects.by_pointer) readable[static_cast<std::size_t>(e)] = true;
    auto held = holdings.begin();
    for (ObjectNumber e = 2; e < index.usable_end; ++e) {
      while (held != holdings.end() && held->object < e) ++held;
      if (!readable[static_cast<std::size_t>(e)]) continue;  // its pointer is reported already
      if (held != holdings.end() && held->object == e) continue;
      Problem(index.name, Record(e),
              "object " + Number(e) + (Listing(index.name) ? " " + ObjectText(kind, e) : "") +
                  " is held by no reference");
    }
  }

  // The reverse runs of every object, checked for their layout; gives what they name.
  std::vector<Holding> ReverseRuns(const RecordFileView& reverse_index,
                                   const RecordFileView& reverse_list, std::int32_t limit,
                                   std::vector<std::int32_t>& run_start) {
    std::vector<Holding> named;
    std::int32_t next = 2;  // where the next run should start: right after the one before
    for (ObjectNumber e = 2; e < reverse_index.usable_end; ++e) {
      const std::int32_t start = reverse_index.Int32(e);
      run_start.push_back(start);
      if (start != next) {
        Problem(reverse_index.name, Record(e),
                "the run of object " + Number(e) + " starts at record " + Number(start) +
                    ", not at record " + Number(next) +
                    (e == 2 ? "" : " after the run of object " + Number(e - 1)));
        if (start < next) continue;  // read every record of the list once at most
      }
      if (!reverse_list.IsDataRecord(start)) {
        if (start == next) {
          Problem(reverse_index.name, Record(e), "run start " + reverse_list.Outside(start));
        }
        continue;
      }
      std::int32_t k = start;
      for (; reverse_list.IsDataRecord(k); ++k) {
        const ReferenceNumber r = reverse_list.Int32(k);
        if (r == 0) break;
        if (r < 2 || r >= limit) {
          Problem(reverse_list.name, Record(k), "the run of object " + Number(e) +
                                                    " names reference " + Number(r) +
                                                    ", outside the bank (2 to " +
                                                    Number(limit - 1) + ")");
        } else {
          named.push_back({e, r, k});
        }
      }
      if (!reverse_list.IsDataRecord(k)) {
        Problem(reverse_list.name, Record(start), "the run of object " + Number(e) +
                                                      " has no closing 0 before the EndRecord");
        next = k;
      } else {
        next = k + 1;
      }
    }
    if (next < reverse_list.usable_end) {
      Problem(reverse_list.name, Record(next),
              "records " + Number(next) + " to " + Number(reverse_list.usable_end - 1) +
                  " follow the run of the last object");
    }
    return named;
  }

  void CheckReverseFiles(FieldKind kind, const RecordFileView& table,
                         const RecordFileView& index, const std::vector<Holding>& holdings) {
    const auto [reverse_index, reverse_list] = rules_.ReverseFiles(kind, index);
    if (!reverse_index.present()) return;
    std::vector<std::int32_t> run_start;
    std::vector<Holding> named = ReverseRuns(reverse_index, reverse_list, rules_.ReferenceLimit(table), run_start);
    std::stable_sort(named.begin(), named.end());
    for (std::size_t i = 1; i < named.size(); ++i) {
      if (named[i] == named[i - 1]) {
        Problem(reverse_list.name, Record(named[i].place),
                "the run of object " + Number(named[i].object) + " names reference " +
                    Number(named[i].reference) + " twice");
      }
    }
    named.erase(std::unique(named.begin(), named.end()), named.end());
    // Both lists are sorted by (object, reference): walk them side by side.
    auto held = holdings.begin();
    auto listed = named.begin();
    while (held != holdings.end() || listed != named.end()) {
      if (listed == named.end() || (held != holdings.end() && *held < *listed)) {
        const std::size_t slot = static_cast<std::size_t>(held->object - 2);
        const std::string place =
            slot < run_start.size() ? Record(run_start[slot]) : "run of object " + Number(held->object);
        Problem(reverse_list.name, place,
                "the run of object " + Number(held->object) +
                    (Listing(reverse_list.name) ? " " + ObjectText(kind, held->object) : "") +
                    " lacks reference " + Number(held->reference) + ", which holds it in " +
                    table.name);
        ++held;
      } else if (held == holdings.end() || *listed < *held) {
        Problem(reverse_list.name, Record(listed->place),
                "the run of object " + Number(listed->object) +
                    (Listing(reverse_list.name) ? " " + ObjectText(kind, listed->object) : "") +
                    " names reference " + Number(listed->reference) +
                    ", which does not hold it in " + table.name);
        ++listed;
      } else {
        ++held;
        ++listed;
      }
    }
  }

  void CheckBankMap() {
    if (!rules_.CheckBankMapSize()) return;  // the program runs without a map
    const MappedFile* map = bank_.File(kBankMapFile);
    const std::string name = kBankMapFile;
    const int pages = MapPageCountFor(rules_.reference_bound());
    const BankMapCells expected_cells(bank_, rules_.reference_bound());
    std::vector<std::uint8_t> page(kMapPageBytes);
    const std::uint64_t whole_pages = std::min<std::uint64_t>(pages, map->size() / kMapPageBytes);
    for (std::uint64_t page_number = 0; page_number < whole_pages; ++page_number) {
      const std::uint8_t* cells = FileBytes::Of(map).data() + page_number * kMapPageBytes;
      for (int j = 0; j < kMapPageCells; ++j) {
        const auto r = static_cast<ReferenceNumber>(page_number * kMapPageCells + j + 1);
        const std::string place = "page " + Number(static_cast<std::int64_t>(page_number)) + " cell " +
                                  Number(j);
        const std::uint8_t want = expected_cells.FillCell(page, static_cast<int>(page_number), j);
        if (cells[2 * j] != want) {
          Problem(name, place, "reference " + Number(r) + ": " + ByteName(cells[2 * j]) +
                                   " where its index name gives " + ByteName(want));
        }
        if (cells[2 * j + 1] != kMapCellAttribute) {
          Problem(name, place, "reference " + Number(r) + ": attribute " +
                                   Number(cells[2 * j + 1]) + ", not " +
                                   Number(kMapCellAttribute));
        }
      }
    }
  }

  const Bank& bank_;
  BankView view_;  // the dictionary or the abstracts being checked
  const std::function<void(const BankProblem&)>& report_;
  long problems_ = 0;
  std::map<std::string, long> per_file_;
  BankFileRules rules_{bank_, [this](const std::string& file, std::string place,
                                     std::string message) {
    Problem(file, std::move(place), std::move(message));
  }};
  RecordFileView journal_text_;
  bool journal_index_present_ = false;
  std::vector<std::int64_t> journal_starts_;  // sorted records of joudic.ban that start a name
};

}  // namespace

long CheckBank(const Bank& bank, const std::function<void(const BankProblem&)>& report) {
  return BankChecker(bank, report).Run();
}

}  // namespace velmorandet
