// A bank file mapped read-only into memory once per run. All access is bounds-checked against
// the file's real size: nothing ever reads outside the mapping. (Builds with the address
// sanitizer read the file into a heap block of its size instead, so that the sanitizer reports
// any read past its end.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmorandet {

class MappedFile {
 public:
  // Maps the file at path; null when it cannot be opened for reading or is not a regular file
  // (regular_file.h: a FIFO is refused, never waited on). An empty file maps to a file of size 0.
  static std::unique_ptr<MappedFile> Open(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  const std::string& path() const { return path_; }

  // Copies size bytes at offset into dest; false (dest untouched) when they are not all inside.
  bool Read(std::uint64_t offset, std::size_t size, void* dest) const;

 private:
  MappedFile() = default;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::string path_;
};

}  // namespace velmorandet
