#include "formats/input_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/utf8.h"

namespace velmorandet {
namespace {

constexpr std::size_t kReadBlockBytes = 1 << 20;
constexpr std::uint64_t kDefaultUnsizedLimit = std::uint64_t{4} << 30;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

LineFault FaultOf(std::string_view text) {
  if (text.empty()) return LineFault::kNone;
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) return LineFault::kNulByte;
  if (!IsValidUtf8(text)) return LineFault::kInvalidUtf8;
  if (std::memchr(text.data(), '\r', text.size()) != nullptr) {
    return LineFault::kLoneCarriageReturn;
  }
  return LineFault::kNone;
}

}  // namespace

InputSource::~InputSource() {
  if (owns_fd_) ::close(fd_);
}

bool InputSource::Open(const std::string& path, std::string* error) {
  unsized_limit_ = kDefaultUnsizedLimit;
  if (path == "-") {
    name_ = "<stdin>";
    fd_ = STDIN_FILENO;
  } else {
    name_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    owns_fd_ = true;
  }
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    *error = name_ + ": is a directory";
    return false;
  }
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode))
    size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

void InputSource::OpenText(std::string name, std::string text) {
  name_ = std::move(name);
  text_ = std::move(text);
  size_ = text_.size();
}

std::string_view InputSource::Head(std::size_t n) {
  char block[4096];
  while (head_.size() < n) {
    const std::ptrdiff_t got = ReadMore(block, std::min(sizeof block, n - head_.size()));
    if (got <= 0) break;
    head_.append(block, static_cast<std::size_t>(got));
  }
  return std::string_view(head_).substr(head_at_, n);
}

std::ptrdiff_t InputSource::Read(char* buffer, std::size_t size) {
  if (head_at_ < head_.size()) {
    const std::size_t n = std::min(size, head_.size() - head_at_);
    std::memcpy(buffer, head_.data() + head_at_, n);
    head_at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  return ReadMore(buffer, size);
}

// Reads from the descriptor or the text, counting and bounding what was read.
std::ptrdiff_t InputSource::ReadMore(char* buffer, std::size_t size) {
  if (!error_.empty()) return -1;
  std::ptrdiff_t got = 0;
  if (fd_ < 0) {
    got = static_cast<std::ptrdiff_t>(std::min(size, text_.size() - text_at_));
    std::memcpy(buffer, text_.data() + text_at_, static_cast<std::size_t>(got));
    text_at_ += static_cast<std::size_t>(got);
  } else {
    do {
      got = ::read(fd_, buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      error_ = name_ + ": read error: " + std::strerror(errno);
      return -1;
    }
  }
  bytes_read_ += static_cast<std::uint64_t>(got);
  if (size_ == 0 && fd_ >= 0 && bytes_read_ > unsized_limit_) {
    const bool mebibytes = unsized_limit_ % (std::uint64_t{1} << 20) == 0;
    error_ = name_ + ": more than " +
             (mebibytes ? std::to_string(unsized_limit_ >> 20) + " MiB"
                        : std::to_string(unsized_limit_) + " bytes") +
             " read from a pipe or a device (save it to a file and name the file)";
    return -1;
  }
  if (progress_) progress_(bytes_read_, size_);
  return got;
}

std::string LineFaultText(LineFault fault, std::size_t longest) {
  switch (fault) {
    case LineFault::kNone:
      break;
    case LineFault::kNulByte:
      return "NUL byte";
    case LineFault::kInvalidUtf8:
      return "invalid UTF-8 (the file must be UTF-8 text; convert it, e.g. with iconv)";
    case LineFault::kLoneCarriageReturn:
      return "line ends not recognised (CR alone ends no line; LF or CR LF expected)";
    case LineFault::kTooLong:
      return "line longer than " + std::to_string(longest) + " bytes";
  }
  return "";
}

bool IsValidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Eight ASCII bytes at a time.
    while (at + 8 <= text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      at += 8;
    }
    if (at == text.size()) break;
    char32_t c = 0;
    if (!DecodeUtf8(text, &at, &c)) return false;
  }
  return true;
}

LineReader::LineReader(InputSource& source, std::size_t longest)
    : source_(source), longest_(longest) {}

// Reads more bytes behind what is left; false at the end or on an error.
bool LineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < kReadBlockBytes) buffer_.resize(end_ + kReadBlockBytes);
  const std::ptrdiff_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (got < 0) failed_ = true;
  if (got <= 0) {
    at_end_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

bool LineReader::Next(InputLine* line) {
  if (failed_) return false;
  bool too_long = false;
  std::size_t searched = 0;  // bytes of the line already known to hold no LF
  std::string_view text;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const std::size_t unsearched = end_ - begin_ - searched;
    const auto* newline =
        unsearched == 0 ? nullptr
                        : static_cast<const char*>(std::memchr(start + searched, '\n', unsearched));
    if (newline != nullptr) {
      text = std::string_view(start, static_cast<std::size_t>(newline - start));
      begin_ += text.size() + 1;
      break;
    }
    if (at_end_) {
      if (begin_ == end_ && !too_long) return false;
      text = std::string_view(start, end_ - begin_);
      begin_ = end_;
      break;
    }
    if (end_ - begin_ > longest_) {
      too_long = true;  // what was read of it is dropped
      begin_ = end_;
    }
    searched = end_ - begin_;
    if (!Fill() && failed_) return false;
  }
  line->number = ++number_;
  if (line->number == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line->fault = too_long || text.size() > longest_ ? LineFault::kTooLong : FaultOf(text);
  if (line->fault == LineFault::kTooLong) text = {};
  line->text = text;
  return true;
}

}  // namespace velmorandet
