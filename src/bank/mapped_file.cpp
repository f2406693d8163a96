// Placeholder so that the tree links while this component is being written; replaced whole.
#include "bank/mapped_file.h"
namespace velmorandet {
std::unique_ptr<MappedFile> MappedFile::Open(const std::string&) { return nullptr; }
MappedFile::~MappedFile() = default;
bool MappedFile::Read(std::uint64_t, std::size_t, void*) const { return false; }
}  // namespace velmorandet
