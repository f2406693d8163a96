#include "common/number_file_argument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/regular_file.h"

namespace velmorandet {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<NumberFileContents> ReadNumberFileArgument(const std::string& path,
                                                         std::string* error) {
  const std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileStream(path));
  if (!file) {
    *error = path + ": " + (errno == EINVAL ? "not a regular file" : std::strerror(errno));
    return std::nullopt;
  }
  NumberFileContents contents = ReadNumberFileContents(file.get());
  if (contents.status == NumberFileStatus::kReadError) {
    *error = path + ": read error";
    return std::nullopt;
  }
  return contents;
}

}  // namespace velmorandet
