// Records read and kept until every input has been read: written one after another into a
// temporary file (in TMPDIR, else /tmp) that no name leads to, so that it goes with the process
// however that ends, then read back in order. Memory holds one record and the file's buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "formats/imported_record.h"

namespace velmorandet {

class RecordSpool {
 public:
  RecordSpool() = default;
  ~RecordSpool();
  RecordSpool(const RecordSpool&) = delete;
  RecordSpool& operator=(const RecordSpool&) = delete;

  // False with *error set when the temporary file cannot be made.
  bool Open(std::string* error);
  // Writes record; *offset tells where, for ReadAt.
  bool Write(const ImportedRecord& record, std::uint64_t* offset, std::string* error);
  // The record written at offset, while the writing goes on.
  bool ReadAt(std::uint64_t offset, ImportedRecord* record, std::string* error);
  // Ends the writing; the records are then read from the first.
  bool Rewind(std::string* error);
  // The next record; false at the end (*error empty) or on a read failure (*error set).
  bool Read(ImportedRecord* record, std::string* error);

 private:
  bool Decode(ImportedRecord* record);

  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::string bytes_;  // one record's encoding
};

}  // namespace velmorandet
