#include "io/checked_output.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velmorandet {

int WriteWholeText(std::FILE* file, std::string_view text) {
  if (file == nullptr) return 0;
  const int fd = fileno(file);
  struct stat before {};
  const bool regular = fd >= 0 && fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  const bool ok =
      std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  if (ok) return 1;
  std::clearerr(file);
  if (regular) {
    const int cut = ftruncate(fd, before.st_size);  // the caller reports the failure either way
    static_cast<void>(cut);
  }
  return 0;
}

}  // namespace velmorandet
