#include "common/program_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bank/bank_file_names.h"

namespace velmorandet {
namespace {

constexpr std::size_t kStreamBufferBytes = 1 << 16;

// Writes all of bytes to standard output; the error number of a failure goes to *error.
ssize_t WriteToStandardOutput(void* cookie, const char* bytes, std::size_t size) {
  int* error = static_cast<int*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDOUT_FILENO, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (*error == 0) *error = n < 0 ? errno : EIO;
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

ProgramOutput::~ProgramOutput() = default;

bool ProgramOutput::Open(const std::string& path, const std::string& bank_dir) {
  if (path.empty()) {
    const cookie_io_functions_t functions{nullptr, WriteToStandardOutput, nullptr, nullptr};
    standard_output_.reset(fopencookie(&standard_output_error_, "w", functions));
    if (!standard_output_) return Failed(std::strerror(errno));
    std::setvbuf(standard_output_.get(), nullptr, _IOFBF, kStreamBufferBytes);
    stream_ = standard_output_.get();
    return true;
  }
  name_ = path;
  if (WritesIntoBank(bank_dir, path)) return Failed("a file of the bank being read");
  file_ = std::make_unique<ReplacingFile>();
  if (file_->Prepare(path) != ReplaceCheck::kReplaceable) return Failed(file_->error());
  if (!file_->Open() || file_->Stream() == nullptr) return Failed(file_->error());
  stream_ = file_->Stream();
  return true;
}

bool ProgramOutput::Finish(bool complete, const std::string& writer_error) {
  stream_ = nullptr;
  if (file_) {
    if (complete && file_->Commit()) return true;
    const std::string reason = file_->error();
    file_->Abandon();
    return Failed(reason.empty() ? writer_error : reason);
  }
  if (!standard_output_) return Failed(writer_error);
  const bool flushed = std::fflush(standard_output_.get()) == 0;
  standard_output_.reset();
  if (standard_output_error_ != 0) return Failed(std::strerror(standard_output_error_));
  if (!flushed) return Failed(std::strerror(errno));
  return complete || Failed(writer_error);
}

bool ProgramOutput::Failed(const std::string& reason) {
  error_ = name_ + ": " + reason;
  return false;
}

}  // namespace velmorandet
