#include "bank/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace velmorandet {

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<MappedFile> file(new MappedFile());
  file->path_ = path;
  if (info.st_size > 0) {
    void* mapping =
        mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) {
      close(fd);
      return nullptr;
    }
    file->data_ = static_cast<const std::uint8_t*>(mapping);
    file->size_ = static_cast<std::size_t>(info.st_size);
  }
  close(fd);  // the mapping stays valid without the descriptor
  return file;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), size_);
}

bool MappedFile::Read(std::uint64_t offset, std::size_t size, void* dest) const {
  if (offset > size_ || size > size_ - offset) return false;
  if (size > 0) std::memcpy(dest, data_ + offset, size);
  return true;
}

}  // namespace velmorandet
