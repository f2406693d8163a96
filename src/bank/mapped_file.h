// Inside the storage layer only: a bank file mapped read-only into memory, for as long as its
// bank is open. All access is bounds-checked against the file's real size: nothing ever reads
// outside the mapping. (Builds with the address sanitizer read the file into a heap block of its
// size instead, so that the sanitizer reports any read past its end.) The bytes themselves are
// reached only through bank/file_bytes.h, by the decoders of the storage layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmorandet {

class MappedFile {
 public:
  // What opening a bank file gave: the mapping; or, without one, a file that does not count as
  // a bank file (not a regular file, or not readable: `unreadable`, reason set); or a failure
  // to map or read a readable file (reason set), which is an error of the whole bank.
  struct Opening {
    std::unique_ptr<MappedFile> file;
    bool unreadable = false;
    std::string reason;  // e.g. "cannot map 1200000 bytes: Cannot allocate memory"
  };
  // Maps the file at path (a FIFO is refused, never waited on: base/regular_file.h). An empty
  // file maps to a file of size 0.
  static Opening Open(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::size_t size() const { return size_; }
  const std::string& path() const { return path_; }

  // Copies size bytes at offset into dest; false (dest untouched) when they are not all inside.
  [[nodiscard]] bool Read(std::uint64_t offset, std::size_t size, void* dest) const;

 private:
  friend class FileBytes;
  MappedFile() = default;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::string path_;
};

}  // namespace velmorandet
