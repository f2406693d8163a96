// Bank files written byte by byte, for tests of the storage layer that must not depend on the
// bank builder: record files, text files with hand-chosen code bytes, and a tiny writer of whole
// banks whose texts are stored as plain characters (no word codes, no journal escapes).
//
// Layouts: records numbered from 1, record 1 the header holding the EndRecord, integers
// little-endian; 4-byte records for tables, indexes, value lists and reverse files, 8-byte
// records for text files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "bank/dictionary.h"
#include "support/directory_names.h"
#include "support/fixture_bank.h"
#include "support/field_values.h"

namespace velmorandet::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutInt32(Bytes& bytes, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back((bits >> shift) & 0xFF);
}

inline void SetInt32(Bytes& bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = (bits >> (8 * i)) & 0xFF;
}

// A file of 4-byte records: the header holding end_record, then records 2, 3, ...
inline Bytes RecordFileWithEnd(std::int32_t end_record, const std::vector<std::int32_t>& records) {
  Bytes bytes;
  PutInt32(bytes, end_record);
  for (std::int32_t value : records) PutInt32(bytes, value);
  return bytes;
}

// The same with the true EndRecord (records.size() + 2).
inline Bytes RecordFile(const std::vector<std::int32_t>& records) {
  return RecordFileWithEnd(static_cast<std::int32_t>(records.size()) + 2, records);
}

inline Bytes CodeOf(std::string_view plain) { return Bytes(plain.begin(), plain.end()); }

// A text file (8-byte records) filled item by item; each Add returns the record it starts at.
class TextFileWriter {
 public:
  TextFileWriter() : bytes_(8, 0) {}

  // A coded text: the 16-bit little-endian length L, then the L code bytes, padded to a record.
  std::int32_t AddCoded(const Bytes& code) {
    const std::int32_t start = next_record();
    bytes_.push_back(code.size() & 0xFF);
    bytes_.push_back((code.size() >> 8) & 0xFF);
    bytes_.insert(bytes_.end(), code.begin(), code.end());
    Pad();
    return start;
  }
  std::int32_t AddCoded(std::string_view plain) { return AddCoded(CodeOf(plain)); }

  // A plain name ended by a 0 byte (joudic.ban), padded to a record.
  std::int32_t AddName(std::string_view name) {
    const std::int32_t start = next_record();
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.push_back(0);
    Pad();
    return start;
  }

  // Empty records up to (not including) record n.
  void PadTo(std::int32_t n) {
    while (next_record() < n) bytes_.insert(bytes_.end(), 8, 0);
  }

  std::int32_t next_record() const { return static_cast<std::int32_t>(bytes_.size() / 8) + 1; }

  // The file, its header holding the EndRecord (the first record past the data).
  Bytes Finish() const {
    Bytes bytes = bytes_;
    SetInt32(bytes, 0, next_record());
    return bytes;
  }

 private:
  void Pad() {
    while (bytes_.size() % 8 != 0) bytes_.push_back(0);
  }
  Bytes bytes_;
};

// A directory <temp>/VIZAZERI/ (removed again) that receives bank files.
class RawBank {
 public:
  RawBank() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmorandet-raw-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern + "/";
    dir_ = root_ + "VIZAZERI/";
    std::filesystem::create_directory(dir_);
  }
  ~RawBank() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  RawBank(const RawBank&) = delete;
  RawBank& operator=(const RawBank&) = delete;

  const std::string& dir() const { return dir_; }    // ends in '/'
  const std::string& root() const { return root_; }  // the folder holding VIZAZERI/

  void Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + dir_ + name);
  }
  Bytes Read(const std::string& name) const {
    std::ifstream in(dir_ + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Remove(const std::string& name) const { std::filesystem::remove(dir_ + name); }
  // The names of the files written so far.
  std::vector<std::string> Names() const { return DirectoryNames(dir_); }

  // A journal dictionary holding the names in this order (joudic.ban and joudic2.ban); returns
  // each name's record in joudic.ban. Every bank needs it: it is the file that locates the bank.
  std::vector<std::int32_t> WriteJournals(const std::vector<std::string>& names) const {
    TextFileWriter text;
    std::vector<std::int32_t> pointers;
    for (const std::string& name : names) pointers.push_back(text.AddName(name));
    Write("joudic.ban", text.Finish());
    Write("joudic2.ban", RecordFile(pointers));
    return pointers;
  }

 private:
  std::string root_;
  std::string dir_;
};

// One reference of a raw bank; empty texts and lists are absent values.
struct RawReference {
  std::string index;
  std::string title;
  std::string cc;
  std::string journal;
  std::vector<std::string> authors;
  std::vector<std::string> keywords;
  std::string abstract;
};

struct RawBankOptions {
  bool reverse_files = true;
  std::vector<std::string> journals = {"Nucleic Acids Res.", "J. Mol. Biol."};
};

// What a raw bank holds, for tests to compare with.
struct RawField {
  std::vector<std::string> objects;                 // object e is objects[e - 2]
  std::vector<std::int32_t> pointers;               // TextPointer of object e is pointers[e - 2]
  std::vector<std::vector<std::int32_t>> holders;   // references of object e, ascending
  std::map<std::string, std::int32_t> object_of;    // text -> ObjectNumber
};

namespace raw_bank_detail {

inline std::vector<std::string> ValuesOf(const RawReference& ref, FieldKind kind) {
  return StoredValuesOf(ref, ref.index, kind);
}

}  // namespace raw_bank_detail

// Writes the files of one field (reference table, value list for 20 and 21, dictionary index,
// text file, reverse pair) for refs (refs[i] is reference i + 2). Dictionaries are sorted with
// CompareDictionary; each distinct value is stored once.
inline RawField WriteRawField(const RawBank& raw, const std::vector<RawReference>& refs, FieldKind kind,
                              const RawBankOptions& options = {}) {
  using raw_bank_detail::ValuesOf;
  RawField field;
  for (const RawReference& ref : refs) {
    for (const std::string& value : ValuesOf(ref, kind)) field.objects.push_back(value);
  }
  std::sort(field.objects.begin(), field.objects.end(),
            [](const std::string& a, const std::string& b) { return CompareDictionary(a, b) < 0; });
  field.objects.erase(std::unique(field.objects.begin(), field.objects.end()),
                      field.objects.end());
  TextFileWriter text;
  for (std::size_t i = 0; i < field.objects.size(); ++i) {
    field.pointers.push_back(text.AddCoded(field.objects[i]));
    field.object_of[field.objects[i]] = static_cast<std::int32_t>(i) + 2;
  }
  field.holders.resize(field.objects.size());

  std::vector<std::int32_t> table;
  std::vector<std::int32_t> value_list;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const auto r = static_cast<std::int32_t>(i) + 2;
    const std::vector<std::string> values = ValuesOf(refs[i], kind);
    for (const std::string& value : values) {
      std::vector<std::int32_t>& holders = field.holders[field.object_of[value] - 2];
      if (holders.empty() || holders.back() != r) holders.push_back(r);
    }
    if (values.empty()) {
      table.push_back(0);
    } else if (IsMultiValued(kind)) {
      table.push_back(static_cast<std::int32_t>(value_list.size()) + 2);
      for (const std::string& value : values) {
        value_list.push_back(field.pointers[field.object_of[value] - 2]);
      }
      value_list.push_back(0);
    } else {
      table.push_back(field.pointers[field.object_of[values[0]] - 2]);
    }
  }
  raw.Write(ReferenceTableName(kind), RecordFile(table));
  if (IsMultiValued(kind)) raw.Write(ValueListFileName(kind), RecordFile(value_list));
  raw.Write(DictionaryIndexName(kind), RecordFile(field.pointers));
  raw.Write(TextFileName(kind), text.Finish());
  if (options.reverse_files) {
    std::vector<std::int32_t> starts;
    std::vector<std::int32_t> runs;
    for (const std::vector<std::int32_t>& holders : field.holders) {
      starts.push_back(static_cast<std::int32_t>(runs.size()) + 2);
      runs.insert(runs.end(), holders.begin(), holders.end());
      runs.push_back(0);
    }
    raw.Write(ReverseIndexName(kind), RecordFile(starts));
    raw.Write(ReverseListName(kind), RecordFile(runs));
  }
  return field;
}

// The abstracts (ab0.ban, ab.ban) of refs; returns each reference's TextPointer (0: none).
inline std::vector<std::int32_t> WriteRawAbstracts(const RawBank& raw,
                                                   const std::vector<RawReference>& refs) {
  TextFileWriter text;
  std::vector<std::int32_t> table;
  for (const RawReference& ref : refs) {
    table.push_back(ref.abstract.empty() ? 0 : text.AddCoded(ref.abstract));
  }
  raw.Write(ReferenceTableName(kAbstracts), RecordFile(table));
  raw.Write(TextFileName(kAbstracts), text.Finish());
  return table;
}

// A whole bank: the journal dictionary, the abstracts and the fields 10, 11, 12, 13, 20 and 21.
struct RawBankContents {
  std::map<int, RawField> fields;
  std::vector<std::int32_t> abstracts;
  std::vector<std::int32_t> journals;
};

inline RawBankContents WriteRawBank(const RawBank& raw, const std::vector<RawReference>& refs,
                                    const RawBankOptions& options = {}) {
  RawBankContents contents;
  contents.journals = raw.WriteJournals(options.journals);
  contents.abstracts = WriteRawAbstracts(raw, refs);
  for (FieldKind kind : {kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors, kKeywords}) {
    contents.fields[kind] = WriteRawField(raw, refs, kind, options);
  }
  return contents;
}

}  // namespace velmorandet::testing
