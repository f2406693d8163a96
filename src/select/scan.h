// Converting objects to references without the dictionary browser: by one pass over the field's
// reference tables when there are no reverse files, and for one object by the cheapest way.
#pragma once

#include <cstdint>
#include <span>

#include "buffer/session.h"

namespace velmorandet {

// Every reference whose field holds one of the objects, each once, in increasing order, written
// to dest (store, count, stop with the overflow warning past capacity). 0 when the field is
// absent or the user pressed Esc.
int ScanObjectReferences(Session& session, std::span<std::int32_t> dest, int capacity,
                         std::span<const std::int32_t> objects, int kind);
// The references of one object: through the reverse files, or a scan in its own window.
int ReferencesOfObject(Session& session, std::int32_t object, int kind,
                       std::span<std::int32_t> dest, int capacity);

}  // namespace velmorandet
