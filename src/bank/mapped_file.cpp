#include "bank/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "base/regular_file.h"

namespace velmorandet {
namespace {

// Under the address sanitizer a file is read into a heap block of exactly its size instead of
// being mapped: the sanitizer does not watch mappings, but it reports every read past the end of
// a heap block, so a test that reads outside a bank file fails there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCopyIntoHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCopyIntoHeap = true;
#else
constexpr bool kCopyIntoHeap = false;
#endif
#else
constexpr bool kCopyIntoHeap = false;
#endif

// Reads the whole file into a new heap block; null (with *reason set) when memory or a read fails.
std::uint8_t* ReadIntoHeap(int fd, std::size_t size, std::string* reason) {
  auto* bytes = new (std::nothrow) std::uint8_t[size];
  if (bytes == nullptr) {
    *reason = "cannot read " + std::to_string(size) + " bytes into memory";
    return nullptr;
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n <= 0) {
      *reason = n < 0 ? std::string("cannot read: ") + std::strerror(errno)
                      : "cannot read: the file became shorter";
      delete[] bytes;
      return nullptr;
    }
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace

MappedFile::Opening MappedFile::Open(const std::string& path) {
  Opening opening;
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    opening.unreadable = true;
    opening.reason = std::strerror(errno);
    return opening;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    opening.reason = std::string("cannot read its size: ") + std::strerror(errno);
    close(fd);
    return opening;
  }
  std::unique_ptr<MappedFile> file(new MappedFile());
  file->path_ = path;
  if (info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    if (kCopyIntoHeap) {
      file->data_ = ReadIntoHeap(fd, size, &opening.reason);
    } else {
      void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapping != MAP_FAILED) {
        file->data_ = static_cast<const std::uint8_t*>(mapping);
      } else {
        opening.reason = "cannot map " + std::to_string(size) + " bytes: " + std::strerror(errno);
      }
    }
    if (file->data_ == nullptr) {
      close(fd);
      return opening;
    }
    file->size_ = size;
  }
  close(fd);  // the mapping stays valid without the descriptor
  opening.file = std::move(file);
  return opening;
}

MappedFile::~MappedFile() {
  if (data_ == nullptr) return;
  if (kCopyIntoHeap) {
    delete[] data_;
  } else {
    munmap(const_cast<std::uint8_t*>(data_), size_);
  }
}

bool MappedFile::Read(std::uint64_t offset, std::size_t size, void* dest) const {
  if (offset > size_ || size > size_ - offset) return false;
  if (size > 0) std::memcpy(dest, data_ + offset, size);
  return true;
}

}  // namespace velmorandet
