// The state of the input/output block beside the session: the print file and its layout choices,
// kept from the moment the user opens the file until he closes it or quits.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "buffer/session.h"

namespace velmorandet {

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

// The session as the screens of this layer and above see it.
struct IoSession : Session {
  using Session::Session;
  PrintState print;
};

}  // namespace velmorandet
