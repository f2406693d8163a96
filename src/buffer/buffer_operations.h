// The buffer operations that show messages: they need the interface and the ReferenceBound.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "buffer/session.h"

namespace velmorandet {

// 1 added; 0 refused ("Invalid number!" or " Number already exist in buffer!"); -1 buffer full
// ("Buffer overflow!").
int AddToBuffer(Session& session, std::int32_t n);
// Takes list from its last element to its first; skips numbers already present; stops with
// " Internal buffer overflow! Cut some data.. " before an element when the count is 1998 or more.
void MergeIntoBuffer(Session& session, std::span<const std::int32_t> list);
// The caller has written " Append old buffer?" (the buffer is not empty): asks AskYesNo at the
// cursor; the answer N empties the buffer, Y or Esc keeps it.
void AskAppendOldBuffer(Session& session);
// When the buffer is not empty: " Append old buffer?" in a window of its own on columns 28 .. 58
// of row, answered as AskAppendOldBuffer, the window closed again.
void AskAppendOldBufferInWindow(Session& session, int row);

// Reads a reference number that the user typed, with the "%ld" rule (ParseLong). A number too
// large for 32 bits is read as the nearest 32-bit value, which is never a valid ReferenceNumber,
// so that it is refused as an invalid number rather than wrapped. False when the line holds no
// number at all.
bool ReadTypedNumber(std::string_view line, std::int32_t* n);

}  // namespace velmorandet
