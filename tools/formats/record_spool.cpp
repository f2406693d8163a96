#include "formats/record_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velmorandet {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
// Past any record a reader gives (its limit is some MiB): the file is not the one written.
constexpr std::uint64_t kMostRecordBytes = std::uint64_t{1} << 30;

void PutNumber(std::uint64_t n, std::string& out) {
  char bytes[8];
  std::memcpy(bytes, &n, sizeof bytes);
  out.append(bytes, sizeof bytes);
}

void PutText(const std::string& text, std::string& out) {
  PutNumber(text.size(), out);
  out.append(text);
}

void PutTexts(const std::vector<std::string>& texts, std::string& out) {
  PutNumber(texts.size(), out);
  for (const std::string& text : texts) PutText(text, out);
}

// Reads the encoding back; every length is checked against what is left.
class Decoding {
 public:
  explicit Decoding(std::string_view bytes) : bytes_(bytes) {}

  bool Number(std::uint64_t* n) {
    if (bytes_.size() < 8) return false;
    std::memcpy(n, bytes_.data(), 8);
    bytes_.remove_prefix(8);
    return true;
  }
  bool Text(std::string* text) {
    std::uint64_t n = 0;
    if (!Number(&n) || n > bytes_.size()) return false;
    text->assign(bytes_.substr(0, n));
    bytes_.remove_prefix(n);
    return true;
  }
  bool Texts(std::vector<std::string>* texts) {
    std::uint64_t n = 0;
    if (!Number(&n) || n > bytes_.size() / 8) return false;
    texts->resize(n);
    for (std::string& text : *texts) {
      if (!Text(&text)) return false;
    }
    return true;
  }
  bool Done() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// A descriptor of a new file in dir that no name leads to; -1 when none can be made.
int UnnamedFile(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string path = dir + "/.velmorandet-spool-XXXXXX";
  const int named = ::mkostemp(path.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(path.c_str());
  return named;
}

}  // namespace

RecordSpool::~RecordSpool() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RecordSpool::Open(std::string* error) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string dir = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  const int fd = UnnamedFile(dir);
  if (fd >= 0) file_ = ::fdopen(fd, "w+b");
  if (file_ == nullptr) {
    *error = "no temporary file in " + dir + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
  return true;
}

bool RecordSpool::Write(const ImportedRecord& record, std::uint64_t* offset, std::string* error) {
  const SourceReference& ref = record.ref;
  bytes_.clear();
  for (const std::string* text :
       {&ref.id, &ref.title, &ref.journal, &ref.abstract, &ref.cc, &record.key, &record.pmid,
        &record.doi, &record.year, &record.note}) {
    PutText(*text, bytes_);
  }
  PutTexts(ref.authors, bytes_);
  PutTexts(ref.keywords, bytes_);
  PutNumber(static_cast<std::uint64_t>(ref.line), bytes_);
  PutNumber(record.from_lines ? 1 : 0, bytes_);
  std::string length;
  PutNumber(bytes_.size(), length);
  if (std::fwrite(length.data(), 1, length.size(), file_) != length.size() ||
      std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
    *error = std::string("temporary file: write error: ") + std::strerror(errno);
    return false;
  }
  *offset = written_;
  written_ += length.size() + bytes_.size();
  return true;
}

bool RecordSpool::ReadAt(std::uint64_t offset, ImportedRecord* record, std::string* error) {
  const int fd = ::fileno(file_);
  char length_bytes[8];
  std::uint64_t length = 0;
  bool read = std::fflush(file_) == 0 &&
              ::pread(fd, length_bytes, sizeof length_bytes, static_cast<off_t>(offset)) ==
                  static_cast<ssize_t>(sizeof length_bytes);
  if (read) {
    std::memcpy(&length, length_bytes, sizeof length);
    read = length <= kMostRecordBytes;
  }
  if (read) {
    bytes_.resize(length);
    read = ::pread(fd, bytes_.data(), length, static_cast<off_t>(offset + sizeof length_bytes)) ==
           static_cast<ssize_t>(length);
  }
  read = read && Decode(record);
  if (!read) *error = "temporary file: read error";
  return read;
}

bool RecordSpool::Rewind(std::string* error) {
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    *error = std::string("temporary file: write error: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool RecordSpool::Read(ImportedRecord* record, std::string* error) {
  char length_bytes[8];
  const std::size_t got = std::fread(length_bytes, 1, sizeof length_bytes, file_);
  if (got == 0 && std::feof(file_)) return false;
  std::uint64_t length = 0;
  std::memcpy(&length, length_bytes, sizeof length);
  bool read = got == sizeof length_bytes && length <= kMostRecordBytes;
  if (read) {
    bytes_.resize(length);
    read = std::fread(bytes_.data(), 1, length, file_) == length;
  }
  read = read && Decode(record);
  if (!read) *error = "temporary file: read error";
  return read;
}

bool RecordSpool::Decode(ImportedRecord* record) {
  Decoding decoding(bytes_);
  SourceReference& ref = record->ref;
  bool read = true;
  for (std::string* text : {&ref.id, &ref.title, &ref.journal, &ref.abstract, &ref.cc, &record->key,
                            &record->pmid, &record->doi, &record->year, &record->note}) {
    read = read && decoding.Text(text);
  }
  std::uint64_t line = 0, from_lines = 0;
  read = read && decoding.Texts(&ref.authors) && decoding.Texts(&ref.keywords) &&
         decoding.Number(&line) && decoding.Number(&from_lines) && decoding.Done();
  ref.line = static_cast<int>(line);
  record->from_lines = from_lines != 0;
  return read;
}

}  // namespace velmorandet
