// The decoding kernel of the stored-text code: code bytes and a field's code table in, text out.
// Code bytes 1..126 are characters, 127..253 entries of the field's word table, 254 itself, 0
// nothing, and 255 an escape followed by a big-endian 16-bit journal pointer, whose name comes
// from the journal text file's bytes given with the call. The kernel reads nothing else: no bank,
// no file, no state of its own, so any number of threads may decode at once.
//
// Damaged or unusual code: a code from 127 to 253 without an entry in its field's table (past
// the table's end, or any such code in a kind without a table, such as the cc field 12 or the
// journal dictionary) stands for itself, as 254 does; an escape whose two pointer bytes are not
// both there ends the text. Journal names are copied byte for byte (bytes from 127 on included),
// up to their 0 byte, at most 499 characters, never past the end of the file's bytes.
//
// The code is decoded 64 bytes at a time: one comparison finds the window's codes that are not
// plain characters, the plain runs between them are copied by wide moves and each other code by
// one fixed-size move of its padded table entry. The destination string is grown ahead of the
// output (at most 16 bytes per code byte) and cut to the text at the end, so that a string
// reused from text to text allocates nothing once it has grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bank/field_kind.h"

namespace velmorandet {

// The output of every code byte of one field kind; built once per kind, constant afterwards.
class CodeTable;
const CodeTable& CodeTableOf(FieldKind kind);

// The journal names an escape can name: the bytes of the journal text file (joudic.ban) and its
// EndRecord. Empty bytes name nothing.
struct JournalNames {
  std::string_view file;
  std::int32_t end_record = 0;

  // The name that starts at record n: its bytes up to the first 0 byte, at most 499 of them;
  // empty when n is below 2, not below the EndRecord or past the end of the bytes.
  std::string_view NameAt(std::uint16_t n) const;
};

// Appends the text of the code bytes to dest. readable (at least code.size()) is how many bytes
// from code.data() on may be read: the kernel reads ahead of the code where it may, and copies
// the code's last bytes aside where it may not.
void AppendDecodedText(const CodeTable& table, std::string_view code, std::size_t readable,
                       const JournalNames& journals, std::string& dest);

}  // namespace velmorandet
