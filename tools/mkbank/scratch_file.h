// A file for the builder's intermediate data: made in a directory and unlinked at once, so that
// nothing of it is left behind however the build ends (an error, a signal, a power cut); its
// space is given back when it is closed. Bytes are appended through a buffer and read back by
// offset once flushed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmorandet {

class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // False with *error ("dir: reason") when no file can be made in dir.
  bool Create(const std::string& dir, std::string* error);
  bool open() const { return fd_ >= 0; }

  void Append(const void* bytes, std::size_t size);
  std::uint64_t size() const { return size_; }
  // Writes what the buffer holds; false with *error when a write failed (now or before).
  bool Flush(std::string* error);
  // Reads size bytes at offset (flushed ones) into dest; false with *error when they cannot be
  // read.
  bool ReadAt(std::uint64_t offset, void* dest, std::size_t size, std::string* error) const;

 private:
  void WriteBuffer();

  int fd_ = -1;
  std::string dir_;
  std::vector<char> buffer_;
  std::uint64_t size_ = 0;
  int error_number_ = 0;
};

}  // namespace velmorandet
