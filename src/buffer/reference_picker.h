// A way of picking references that a screen of this layer offers without knowing it: the add
// dialog of CHANGE_BUFFER offers the bank map (a screen of a layer above), which the caller gives
// it as a ReferencePicker.
#pragma once

#include <cstdint>
#include <span>


namespace velmorandet {

class ReferencePicker {
 public:
  virtual ~ReferencePicker() = default;
  // Whether picking is possible now (the bank map: the bank has one).
  virtual bool Available() const = 0;
  // Lets the user pick; each picked number is written to out in order (out[0] is set to 0 first).
  // Returns how many were picked, at most room.
  virtual int Pick(std::span<std::int32_t> out, int room) = 0;
};

}  // namespace velmorandet
