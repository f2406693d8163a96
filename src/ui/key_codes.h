// KeyCodes: every input of the system, keyboard or pointer, arrives as a 16-bit value with the
// PC scan code in the high byte and the character in the low byte (0 for cursor and function keys).
#pragma once

#include <cstdint>

namespace velmorandet {

using KeyCode = std::uint16_t;

inline constexpr KeyCode kKeyEsc = 0x011B;
inline constexpr KeyCode kKeyBackspace = 0x0E08;
inline constexpr KeyCode kKeyEnter = 0x1C0D;
inline constexpr KeyCode kKeyF1 = 0x3B00;
inline constexpr KeyCode kKeyHome = 0x4700;
inline constexpr KeyCode kKeyUp = 0x4800;
inline constexpr KeyCode kKeyPgUp = 0x4900;
inline constexpr KeyCode kKeyLeft = 0x4B00;
inline constexpr KeyCode kKeyRight = 0x4D00;
inline constexpr KeyCode kKeyEnd = 0x4F00;
inline constexpr KeyCode kKeyDown = 0x5000;
inline constexpr KeyCode kKeyPgDn = 0x5100;
inline constexpr KeyCode kKeyIns = 0x5200;
inline constexpr KeyCode kKeyDel = 0x5300;

// The character byte of a key (0 for keys without a character).
inline constexpr std::uint8_t KeyChar(KeyCode key) { return static_cast<std::uint8_t>(key & 0xFF); }

// The KeyCode a US PC keyboard gives for the printable character c (32..126): its scan code in
// the high byte, c in the low byte. Other bytes get scan code 0.
KeyCode KeyForChar(char c);

}  // namespace velmorandet
