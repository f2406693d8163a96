#include "bank_image.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bank/field_kind.h"

namespace velmorandet::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEntryHeader = 5;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Removes its directory when the process ends.
class ScratchRoot {
 public:
  ScratchRoot() {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm")
                                                               : fs::temp_directory_path();
    std::string pattern = (base / "velmorandet-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  ~ScratchRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::vector<std::string>& BankImageFileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list = {kJournalTextFile, kJournalIndexFile, kBankMapFile,
                                     ReferenceTableName(kAbstracts), TextFileName(kAbstracts)};
    for (const FieldKind kind : {kIndexNames, kTitles, kCcField, kJournalReferences, kAuthors,
                                 kKeywords}) {
      for (const std::string& name :
           {ReferenceTableName(kind), ValueListFileName(kind), DictionaryIndexName(kind),
            TextFileName(kind), ReverseIndexName(kind), ReverseListName(kind)}) {
        if (!name.empty()) list.push_back(name);
      }
    }
    return list;
  }();
  return names;
}

std::string PackBankImage(const std::string& dir) {
  std::string image;
  const std::vector<std::string>& names = BankImageFileNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::error_code error;
    if (!fs::is_regular_file(dir + names[i], error)) continue;
    const std::string bytes = ReadFile(dir + names[i]);
    image.push_back(static_cast<char>(i));
    for (int shift = 0; shift < 32; shift += 8) {
      image.push_back(static_cast<char>((bytes.size() >> shift) & 0xFF));
    }
    image += bytes;
  }
  return image;
}

void UnpackBankImage(std::string_view image, const std::string& dir) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    fs::remove_all(entry.path(), error);
  }
  const std::vector<std::string>& names = BankImageFileNames();
  while (image.size() >= kEntryHeader) {
    const std::string& name = names[static_cast<std::uint8_t>(image[0]) % names.size()];
    std::uint64_t size = 0;
    for (int i = 4; i >= 1; --i) size = size << 8 | static_cast<std::uint8_t>(image[i]);
    image.remove_prefix(kEntryHeader);
    const std::string_view bytes = image.substr(0, size);
    image.remove_prefix(bytes.size());
    std::ofstream(dir + name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

const std::string& ScratchDirectory() {
  static const ScratchRoot root;
  return root.path();
}

}  // namespace velmorandet::fuzz
