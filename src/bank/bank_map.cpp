#include "bank/bank_map.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "bank/record_access.h"
#include "base/regular_file.h"
#include "bank/text_expansion.h"

namespace velmorandet {

int MapPageCountFor(ReferenceNumber reference_bound) {
  const std::int64_t references = static_cast<std::int64_t>(reference_bound) - 1;
  if (references <= 0) return 0;
  return static_cast<int>((references + kMapPageCells - 1) / kMapPageCells);
}

std::uint8_t BankMapCharacter(const BankView& view, ReferenceNumber r, ReferenceNumber reference_bound,
                              std::int32_t index_end) {
  if (r < 2 || r >= reference_bound || r >= index_end) return '-';
  const TextPointer text_pointer = ReadInt32(view, BankSlot::kValue, r);
  if (text_pointer == 0) return '-';
  std::string index_name;  // index names are short: no allocation
  ExpandText(view, kIndexNames, index_name, text_pointer);
  return index_name.empty() ? '-' : static_cast<std::uint8_t>(index_name[0]);
}

BankMapCells::BankMapCells(const Bank& bank, ReferenceNumber reference_bound)
    : view_(bank), reference_bound_(reference_bound) {
  OpenFileSet(view_, 0, kIndexNames);
  OpenFileSet(view_, 2, kIndexNames);
  index_end_ = EndRecord(view_, BankSlot::kValue);
}

std::uint8_t BankMapCells::FillCell(std::span<std::uint8_t> page, int p, int j) const {
  const std::int64_t r = static_cast<std::int64_t>(p) * kMapPageCells + j + 1;
  const std::uint8_t ch =
      r > INT32_MAX ? '-'
                    : BankMapCharacter(view_, static_cast<ReferenceNumber>(r), reference_bound_,
                                       index_end_);
  const std::size_t cell = static_cast<std::size_t>(j) * 2;
  if (cell + 1 < page.size()) {
    page[cell] = ch;
    page[cell + 1] = kMapCellAttribute;
  }
  return ch;
}

void BankMapCells::FillPage(std::span<std::uint8_t> page, int p) const {
  for (int j = 0; j < kMapPageCells; ++j) FillCell(page, p, j);
}

BankMapFile::~BankMapFile() { Close(); }

BankMapFile::BankMapFile(BankMapFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

BankMapFile& BankMapFile::operator=(BankMapFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

int BankMapFile::Open(const std::string& path) {
  Close();
  const int fd = OpenRegularFile(path);  // a FIFO under the map's name is never waited on
  if (fd < 0) return 0;
  fd_ = fd;
  path_ = path;
  return 1;
}

void BankMapFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int BankMapFile::ReadPage(int p, std::span<std::uint8_t> page) const {
  if (fd_ < 0 || p < 0 || page.size() < static_cast<std::size_t>(kMapPageBytes)) return 0;
  const off_t offset = static_cast<off_t>(kMapPageBytes) * p;
  std::size_t got = 0;
  while (got < static_cast<std::size_t>(kMapPageBytes)) {
    const ssize_t n = pread(fd_, page.data() + got, kMapPageBytes - got,
                            offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<int>(got / 2);
}

}  // namespace velmorandet
