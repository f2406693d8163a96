// Inside the storage layer only: the bytes of a mapped bank file, for the decoders that walk them
// in place (records, coded texts, the bank check). Everything else reads through the typed
// readers of the storage layer.
#pragma once

#include <cstdint>
#include <span>

#include "bank/mapped_file.h"

namespace velmorandet {

class FileBytes {
 public:
  // The whole file (empty for a null file). The span lives as long as the file's bank.
  static std::span<const std::uint8_t> Of(const MappedFile* file) {
    if (file == nullptr || file->size_ == 0) return {};
    return {file->data_, file->size_};
  }
};

}  // namespace velmorandet
