// Buffered writing of bank files. A RecordFile is a file of fixed-size records numbered from 1
// whose record 1 is the header: its first 4 bytes receive the EndRecord (the first record past
// the data) when the file is finished. Integers are written little-endian. Write errors are kept
// and reported by Finish, so callers append without checking each call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmorandet {

class BufferedFile {
 public:
  BufferedFile() = default;
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Creates the file (it must not exist). False with *error set when it cannot be created.
  [[nodiscard]] bool Create(const std::string& path, std::string* error);
  void Put(const void* bytes, std::size_t size);
  // Overwrites bytes already written (at offset) once everything is flushed.
  void PutAt(std::uint64_t offset, const void* bytes, std::size_t size);
  std::uint64_t size() const { return size_; }
  // Flushes and closes; false with *error ("path: reason") when any write failed.
  [[nodiscard]] bool Close(std::string* error);

 private:
  void Flush();
  void Fail(int error_number);

  std::string path_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::uint64_t size_ = 0;
  int error_number_ = 0;
};

class RecordFile {
 public:
  explicit RecordFile(int record_size) : record_size_(record_size) {}
  [[nodiscard]] bool Create(const std::string& path, std::string* error);  // writes the header record

  // The number of the record that the next append starts.
  std::int64_t next_record() const;
  std::uint64_t bytes() const { return file_.size(); }
  // 4-byte records: one signed 32-bit value.
  void AppendInt32(std::int32_t value);
  // 8-byte records: a coded text (L, then the code bytes), from a new record. Returns its record.
  std::int64_t AppendCodedText(std::string_view code);
  // 8-byte records: a plain name ended by a 0 byte, from a new record. Returns its record.
  std::int64_t AppendName(std::string_view name);
  // Writes the EndRecord into the header and closes the file. Fails when a record number would
  // not fit the 32-bit pointers of a bank.
  [[nodiscard]] bool Finish(std::string* error);

 private:
  void PadToRecord();

  int record_size_;
  BufferedFile file_;
};

}  // namespace velmorandet
