// The bank map: one cell (character, attribute) per ReferenceNumber, 900 cells a page of 1800
// bytes. Cell j of page p stands for reference 900 * p + j + 1; its character is the first
// character of the reference's index name, or '-' where there is none; the attribute is always 3.
// A page shows as 15 rows of 60 cells.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "bank/bank.h"

namespace velmorandet {

inline constexpr int kMapPageBytes = 1800;
inline constexpr int kMapPageCells = 900;
inline constexpr int kMapRowCells = 60;
inline constexpr std::uint8_t kMapCellAttribute = 3;

// (ReferenceBound - 1) / 900, rounded up.
int MapPageCountFor(ReferenceNumber reference_bound);

// The map character of reference r: file sets 0 and 2 of kind 10 must be open; index_end is the
// EndRecord of ind0.ban.
std::uint8_t BankMapCharacter(const BankView& view, ReferenceNumber r, ReferenceNumber reference_bound,
                              std::int32_t index_end);

// The cells of a bank map as the index names make them, read through a view of its own.
class BankMapCells {
 public:
  BankMapCells(const Bank& bank, ReferenceNumber reference_bound);

  // Writes cell j (0..899) of page p into page (kMapPageBytes) and returns its character.
  std::uint8_t FillCell(std::span<std::uint8_t> page, int p, int j) const;
  // Writes every cell of page p.
  void FillPage(std::span<std::uint8_t> page, int p) const;

 private:
  BankView view_;  // file sets 0 and 2 of the index names
  ReferenceNumber reference_bound_;
  std::int32_t index_end_;
};

// A bank map file open for reading, closed when the object goes. Only a regular file is opened.
class BankMapFile {
 public:
  BankMapFile() = default;
  ~BankMapFile();
  BankMapFile(BankMapFile&& other) noexcept;
  BankMapFile& operator=(BankMapFile&& other) noexcept;
  BankMapFile(const BankMapFile&) = delete;
  BankMapFile& operator=(const BankMapFile&) = delete;

  // 1 when path could be opened (any earlier file is closed first), else 0.
  [[nodiscard]] int Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }  // the file last opened
  int descriptor() const { return fd_; }              // -1 when closed
  // Reads page p into page (kMapPageBytes); returns the number of whole cells read (0..900).
  [[nodiscard]] int ReadPage(int p, std::span<std::uint8_t> page) const;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace velmorandet
