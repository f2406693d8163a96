#include "bank/bank_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace velmorandet {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

void LittleEndian32(std::int32_t value, unsigned char out[4]) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

BufferedFile::~BufferedFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool BufferedFile::Create(const std::string& path, std::string* error) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  buffer_.reserve(kBufferBytes);
  return true;
}

void BufferedFile::Put(const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  size_ += size;
  while (size > 0) {
    const std::size_t room = kBufferBytes - buffer_.size();
    const std::size_t n = size < room ? size : room;
    buffer_.insert(buffer_.end(), p, p + n);
    p += n;
    size -= n;
    if (buffer_.size() == kBufferBytes) Flush();
  }
}

void BufferedFile::PutAt(std::uint64_t offset, const void* bytes, std::size_t size) {
  Flush();
  if (error_number_ != 0 || fd_ < 0) return;
  if (::pwrite(fd_, bytes, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) {
    Fail(errno != 0 ? errno : EIO);
  }
}

void BufferedFile::Flush() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0 && error_number_ == 0 && fd_ >= 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? errno : ENOSPC);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void BufferedFile::Fail(int error_number) {
  if (error_number_ == 0) error_number_ = error_number;
}

bool BufferedFile::Close(std::string* error) {
  Flush();
  if (fd_ >= 0 && ::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (error_number_ != 0) {
    *error = path_ + ": " + std::strerror(error_number_);
    return false;
  }
  return true;
}

bool RecordFile::Create(const std::string& path, std::string* error) {
  if (!file_.Create(path, error)) return false;
  const std::vector<char> header(static_cast<std::size_t>(record_size_), 0);
  file_.Put(header.data(), header.size());
  return true;
}

std::int64_t RecordFile::next_record() const {
  return static_cast<std::int64_t>(file_.size() / static_cast<std::uint64_t>(record_size_)) + 1;
}

void RecordFile::AppendInt32(std::int32_t value) {
  unsigned char bytes[4];
  LittleEndian32(value, bytes);
  file_.Put(bytes, sizeof bytes);
}

std::int64_t RecordFile::AppendCodedText(std::string_view code) {
  const std::int64_t record = next_record();
  const unsigned char length[2] = {static_cast<unsigned char>(code.size() & 0xff),
                                   static_cast<unsigned char>((code.size() >> 8) & 0xff)};
  file_.Put(length, sizeof length);
  file_.Put(code.data(), code.size());
  PadToRecord();
  return record;
}

std::int64_t RecordFile::AppendName(std::string_view name) {
  const std::int64_t record = next_record();
  const char end = 0;
  file_.Put(name.data(), name.size());
  file_.Put(&end, 1);
  PadToRecord();
  return record;
}

void RecordFile::PadToRecord() {
  static constexpr char kZeros[16] = {};
  const auto size = static_cast<std::uint64_t>(record_size_);
  const std::uint64_t rest = file_.size() % size;
  if (rest != 0) file_.Put(kZeros, static_cast<std::size_t>(size - rest));
}

bool RecordFile::Finish(std::string* error) {
  const std::int64_t end_record = next_record();
  if (end_record > std::numeric_limits<std::int32_t>::max()) {
    std::string ignored;
    (void)file_.Close(&ignored);  // the error told is why the file cannot be finished
    *error = "a bank file would hold more records than 32-bit record numbers can name";
    return false;
  }
  unsigned char bytes[4];
  LittleEndian32(static_cast<std::int32_t>(end_record), bytes);
  file_.PutAt(0, bytes, sizeof bytes);
  return file_.Close(error);
}

}  // namespace velmorandet
