// The output of a companion program that writes what it finds or exports: standard output, or
// the FILE of -o FILE, replaced all at once through base/replacing_file.h (a failure leaves FILE
// as it was; a FILE that holds anything but a regular file, that is one of the files of the
// bank being read, or that would become one, is refused before anything is written). Either way every write is checked,
// and a failure is reported as "NAME: REASON", NAME being FILE or "standard output" and REASON
// the system's ("No space left on device").
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "base/replacing_file.h"

namespace velmorandet {

class ProgramOutput {
 public:
  ProgramOutput() = default;
  ~ProgramOutput();
  ProgramOutput(const ProgramOutput&) = delete;
  ProgramOutput& operator=(const ProgramOutput&) = delete;

  // Standard output when path is ""; else FILE. False with error() set when FILE is refused or
  // its temporary file cannot be made.
  [[nodiscard]] bool Open(const std::string& path, const std::string& bank_dir);
  std::FILE* stream() const { return stream_; }
  // Ends the output: a complete one is flushed (and FILE replaced), an incomplete one is
  // dropped (FILE stays as it was). False with error() set when the output was incomplete or a
  // step failed; writer_error says why the writer stopped when the output itself did not fail.
  [[nodiscard]] bool Finish(bool complete, const std::string& writer_error = "");
  const std::string& error() const { return error_; }

 private:
  bool Failed(const std::string& reason);

  std::string name_ = "standard output";
  std::unique_ptr<ReplacingFile> file_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> standard_output_{nullptr, &std::fclose};
  int standard_output_error_ = 0;
  std::string error_;
};

}  // namespace velmorandet
