// The working state every command reads and changes, owned by the application object and passed
// by reference: the interface and the bank, what start-up prepared, the ReferenceBuffer, the two
// work lists, the bank map file and the print file. A test makes a fresh one over fakes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/bank_map.h"
#include "buffer/reference_buffer.h"
#include "ui/ui.h"

namespace velmorandet {

// The alert of a screen that needs a field the bank does not hold.
inline constexpr const char* kUnavailableField = " Unavailable in Your bank configuration...";

// The bank map file (bank1.map of the bank directory), read page by page.
struct MapState {
  BankMapFile file;        // MapFile, open for reading, closed with the session
  bool available = false;  // MapAvailable
  int page_count = 0;      // MapPageCount
  std::vector<std::uint8_t> page_buffer = std::vector<std::uint8_t>(1800);  // MapPageBuffer
};

enum class OutputStyle { kPaperReferencesList, kVizAzerIefLike };

// Closes a print file.
struct PrintFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using PrintFileHandle = std::unique_ptr<std::FILE, PrintFileCloser>;

// The print file and its layout choices, kept for the whole run.
struct PrintState {
  PrintFileHandle file;  // open for appending; null when none
  std::string file_name;
  OutputStyle style = OutputStyle::kVizAzerIefLike;
  // OutputFieldMarks: ID, RA, RT, RL, KW, AB.
  std::array<bool, 6> marks{true, true, true, true, true, true};
  bool open() const { return file != nullptr; }
};

struct Session;

// Entries of other subsystems that a lower one reaches; the application wires them. A null hook
// behaves as if the feature were absent (no bank map: "No maps found!").
struct SessionHooks {
  // BrowseBankMap(out list, room) -> count added.
  int (*browse_bank_map)(Session& session, std::span<std::int32_t> out, int room) = nullptr;
};

struct Session {
  Session(Ui& ui_in, const Bank& bank_in) : ui(ui_in), bank(bank_in) {}

  Ui& ui;
  BankView bank;  // the screens' view of the bank: their slots

  std::int32_t reference_bound = 2;  // ReferenceBound: valid numbers are 2 .. bound-1
  MapState map;
  ReferenceBuffer buffer;
  WorkList object_list{};            // ObjectList
  WorkList intermediate_buffer{};    // IntermediateBuffer
  PrintState print;
  SessionHooks hooks;

  bool ValidReference(std::int32_t n) const { return n >= 2 && n < reference_bound; }
};

}  // namespace velmorandet
