#include "formats/tagged_library.h"

#include <unistd.h>

#include <memory>

extern "C" {
#include <bibutils/bibutils.h>
}

#if defined(__SANITIZE_ADDRESS__)
// The converter library (7.2) does not free a record that bibl_write builds for BibTeX and RIS
// output, once per call; the leak checker of the sanitizer build is told so. The library has no
// frame pointers, so the checker's quick stacks end inside it: the library is named, not
// bibl_write. What this code allocates through the library is freed by the scopes below.
extern "C" const char* __lsan_default_suppressions() { return "leak:libbibutils.so\n"; }
// The programs' standard error stays theirs: no list of the suppressions used at exit.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace velmorandet {
namespace {

constexpr const char* kLibraryProgramName = "velmorandet-formats";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// Standard error caught in a temporary file from construction until Release.
class StandardErrorCapture {
 public:
  StandardErrorCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (file_ && saved_ >= 0) dup2(fileno(file_.get()), STDERR_FILENO);
  }
  ~StandardErrorCapture() { Restore(); }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Restores standard error; the messages caught, a message's indented lines joined to it.
  std::vector<std::string> Release() {
    Restore();
    std::vector<std::string> messages;
    if (!file_) return messages;
    std::rewind(file_.get());
    std::string line;
    for (int c = std::fgetc(file_.get());; c = std::fgetc(file_.get())) {
      if (c != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        continue;
      }
      AddMessageLine(line, messages);
      line.clear();
      if (c == EOF) break;
    }
    return messages;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  static void AddMessageLine(std::string line, std::vector<std::string>& messages) {
    const bool continuation = !line.empty() && (line.front() == '\t' || line.front() == ' ');
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    line.erase(0, start);
    const std::string prefix = std::string(kLibraryProgramName) + ": ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    if (continuation && !messages.empty()) {
      messages.back() += " " + line;
    } else {
      messages.push_back(std::move(line));
    }
  }

  FilePointer file_;
  int saved_ = -1;
};

int ReadMode(ReferenceFormat format) {
  switch (format) {
    case ReferenceFormat::kBibtex:
      return BIBL_BIBTEXIN;
    case ReferenceFormat::kRis:
      return BIBL_RISIN;
    case ReferenceFormat::kMedline:
      return BIBL_NBIBIN;
    case ReferenceFormat::kPubmedXml:
      return BIBL_MEDLINEIN;
    case ReferenceFormat::kLines:
      break;
  }
  return -1;
}

int WriteMode(ReferenceFormat format) {
  switch (format) {
    case ReferenceFormat::kBibtex:
      return BIBL_BIBTEXOUT;
    case ReferenceFormat::kRis:
      return BIBL_RISOUT;
    case ReferenceFormat::kMedline:
      return BIBL_NBIBOUT;
    default:
      break;
  }
  return -1;
}

// The library's parameters, freed by the scope.
class Parameters {
 public:
  Parameters(int read_mode, int write_mode)
      : status_(bibl_initparams(&param_, read_mode, write_mode,
                                const_cast<char*>(kLibraryProgramName))) {}
  ~Parameters() {
    if (status_ == BIBL_OK) bibl_freeparams(&param_);
  }
  Parameters(const Parameters&) = delete;
  Parameters& operator=(const Parameters&) = delete;
  bool ok() const { return status_ == BIBL_OK; }
  param* get() { return &param_; }

 private:
  param param_{};
  int status_;
};

// The library's references, freed by the scope.
class Bibliography {
 public:
  Bibliography() { bibl_init(&bibl_); }
  ~Bibliography() { bibl_free(&bibl_); }
  Bibliography(const Bibliography&) = delete;
  Bibliography& operator=(const Bibliography&) = delete;
  bibl* get() { return &bibl_; }

 private:
  bibl bibl_{};
};

std::string LibraryError(int status) {
  switch (status) {
    case BIBL_ERR_BADINPUT:
      return "the converter library cannot read this input";
    case BIBL_ERR_MEMERR:
      return "the converter library ran out of memory";
    case BIBL_ERR_CANTOPEN:
      return "the converter library cannot open the file";
    default:
      return "the converter library failed (status " + std::to_string(status) + ")";
  }
}

TaggedRecord RecordOf(fields* f) {
  TaggedRecord record;
  record.reserve(static_cast<std::size_t>(f->n));
  for (int i = 0; i < f->n; ++i) {
    const fields_entry* entry = f->entries[i];
    TaggedField field;
    if (entry->tag.data != nullptr) field.tag.assign(entry->tag.data, entry->tag.len);
    if (entry->value.data != nullptr) field.value.assign(entry->value.data, entry->value.len);
    field.level = entry->level;
    record.push_back(std::move(field));
  }
  return record;
}

// Writes records[start .. end-1] with the library.
int WriteBibliography(const std::vector<TaggedRecord>& records, std::size_t start, std::size_t end,
                      std::FILE* out, param* parameters) {
  Bibliography bibliography;
  for (std::size_t i = start; i < end; ++i) {
    fields* f = fields_new();
    if (f == nullptr) return BIBL_ERR_MEMERR;
    for (const TaggedField& field : records[i]) {
      _fields_add(f, field.tag.c_str(), field.value.c_str(), nullptr, field.level, FIELDS_CAN_DUP);
    }
    if (bibl_addref(bibliography.get(), f) != BIBL_OK) {
      fields_delete(f);
      return BIBL_ERR_MEMERR;
    }
  }
  return bibl_write(bibliography.get(), out, parameters);
}

}  // namespace

TaggedRead ReadTaggedRecords(std::string_view contents, ReferenceFormat format) {
  TaggedRead read;
  const int mode = ReadMode(format);
  if (mode < 0) {
    read.error = "the converter library does not read this format";
    return read;
  }
  Parameters parameters(mode, BIBL_MODSOUT);
  if (!parameters.ok()) {
    read.error = LibraryError(BIBL_ERR_MEMERR);
    return read;
  }
  parameters.get()->nosplittitle = 1;
  // fmemopen needs a buffer of its own that outlives the stream.
  std::string buffer(contents);
  FilePointer in(buffer.empty() ? std::tmpfile() : fmemopen(buffer.data(), buffer.size(), "r"));
  if (!in) {
    read.error = "cannot open the input for the converter library";
    return read;
  }
  Bibliography bibliography;
  StandardErrorCapture capture;
  const int status =
      bibl_read(bibliography.get(), in.get(), const_cast<char*>("input"), parameters.get());
  read.warnings = capture.Release();
  if (status != BIBL_OK) {
    read.error = LibraryError(status);
    return read;
  }
  for (long i = 0; i < bibliography.get()->n; ++i) {
    read.records.push_back(RecordOf(bibliography.get()->ref[i]));
  }
  read.ok = true;
  return read;
}

bool WriteTaggedRecords(const std::vector<TaggedRecord>& records, ReferenceFormat format,
                        std::FILE* out, std::vector<std::string>* warnings, std::string* error) {
  const int mode = WriteMode(format);
  if (mode < 0) {
    *error = "the converter library does not write this format";
    return false;
  }
  Parameters parameters(BIBL_MODSIN, mode);
  if (!parameters.ok()) {
    *error = LibraryError(BIBL_ERR_MEMERR);
    return false;
  }
  parameters.get()->utf8bom = 0;
  // The MEDLINE reader starts a record only at a "PMID- " line, which the writer leaves out for
  // a record without a PMID: such records are written one by one after an empty "PMID- " line.
  const bool one_by_one = format == ReferenceFormat::kMedline;
  StandardErrorCapture capture;
  int status = BIBL_OK;
  for (std::size_t start = 0; start < records.size() && status == BIBL_OK;) {
    const std::size_t end = one_by_one ? start + 1 : records.size();
    if (one_by_one && FindTagged(records[start], "PMID").empty()) std::fputs("PMID- \n", out);
    status = WriteBibliography(records, start, end, out, parameters.get());
    start = end;
  }
  *warnings = capture.Release();
  if (status != BIBL_OK) {
    *error = LibraryError(status);
    return false;
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    *error = "write error";
    return false;
  }
  return true;
}

std::string_view FindTagged(const TaggedRecord& record, std::string_view tag, int level) {
  for (const TaggedField& field : record) {
    if (field.tag == tag && (level < 0 || field.level == level) && !field.value.empty()) {
      return field.value;
    }
  }
  return "";
}

}  // namespace velmorandet
