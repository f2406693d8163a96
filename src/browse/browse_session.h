// The state of the browsing screens beside the session: the bank map file (bank1.map of the bank
// directory), opened at start-up and read page by page until QUIT.
#pragma once

#include <cstdint>
#include <vector>

#include "bank/bank_map.h"
#include "io/io_session.h"

namespace velmorandet {

struct MapState {
  BankMapFile file;        // MapFile, open for reading, closed with the session
  bool available = false;  // MapAvailable
  int page_count = 0;      // MapPageCount
  std::vector<std::uint8_t> page_buffer = std::vector<std::uint8_t>(kMapPageBytes);  // MapPageBuffer
};

// The session as the screens of this layer and above see it.
struct BrowseSession : IoSession {
  using IoSession::IoSession;
  MapState map;
};

}  // namespace velmorandet
