// One input of the bank builder, read once from its start: a file named on the command line, or
// standard input for "-". It reads in blocks, counts the bytes read (the progress bar moves by
// them), knows a regular file's size, and refuses to read more than a set limit from anything
// else (a pipe or a device may never end). Its first bytes can be looked at before the reading
// starts, to recognise the format. A descriptor it opened is closed by its destructor.
//
// LineReader splits an input into lines (LF or CR LF ends; a last line without one counts),
// numbered from 1, and checks each one: a NUL byte, bytes that are not UTF-8, a CR inside the
// line (a file whose lines end with CR alone) and a line past the longest allowed are the line's
// fault, for the reader to report with its number. A byte-order mark at the start is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorandet {

class InputSource {
 public:
  InputSource() = default;
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // Opens path ("-": standard input). False with *error "PATH: reason".
  bool Open(const std::string& path, std::string* error);
  // An input held in memory, read as if from a regular file called name.
  void OpenText(std::string name, std::string text);

  // The name messages give: the path, "<stdin>" for standard input.
  const std::string& name() const { return name_; }
  // The first n bytes (all of a shorter input), left to be read.
  std::string_view Head(std::size_t n);
  // Up to size bytes into buffer: their number, 0 at the end, -1 on a read error or past the
  // limit (error() says which).
  std::ptrdiff_t Read(char* buffer, std::size_t size);

  std::uint64_t bytes_read() const { return bytes_read_; }
  std::uint64_t size() const { return size_; }  // 0: not known (not a regular file)
  const std::string& error() const { return error_; }

  // The most bytes read from an input whose size is not known.
  void set_unsized_limit(std::uint64_t bytes) { unsized_limit_ = bytes; }
  // Called after every read with the bytes read so far and the size (0: not known).
  void set_progress(std::function<void(std::uint64_t read, std::uint64_t size)> progress) {
    progress_ = std::move(progress);
  }

 private:
  std::ptrdiff_t ReadMore(char* buffer, std::size_t size);

  std::string name_;
  int fd_ = -1;
  bool owns_fd_ = false;
  std::string text_;  // an input held in memory
  std::size_t text_at_ = 0;
  std::string head_;  // bytes read ahead by Head
  std::size_t head_at_ = 0;
  std::uint64_t bytes_read_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t unsized_limit_ = 0;
  std::string error_;
  std::function<void(std::uint64_t, std::uint64_t)> progress_;
};

enum class LineFault { kNone, kNulByte, kInvalidUtf8, kLoneCarriageReturn, kTooLong };

struct InputLine {
  std::string_view text;  // without its line end; valid until the next Next
  long number = 0;
  LineFault fault = LineFault::kNone;
};

// What a line's fault is, for a message: "NUL byte", "invalid UTF-8 ...", ...
std::string LineFaultText(LineFault fault, std::size_t longest);

class LineReader {
 public:
  // Lines longer than longest bytes are read past and given empty, with kTooLong.
  LineReader(InputSource& source, std::size_t longest);

  // The next line; false at the end of the input or on a read error (then failed()).
  bool Next(InputLine* line);
  bool failed() const { return failed_; }
  std::size_t longest() const { return longest_; }
  InputSource& source() { return source_; }

 private:
  bool Fill();

  InputSource& source_;
  std::size_t longest_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  long number_ = 0;
};

// Whether text is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

}  // namespace velmorandet
