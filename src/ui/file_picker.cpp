#include "ui/file_picker.h"

#include <fnmatch.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "ui/prompts.h"
#include "ui/selector.h"
#include "base/ascii_fold.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kPickerLeft = 5;
constexpr int kPickerRow = 5;
constexpr int kPickerMinWidth = 45;
constexpr int kPickerBackground = 0;
constexpr int kPickerForeground = 14;
constexpr std::string_view kPickerFooter = " Correct Name/Mask or press Enter ";
constexpr std::string_view kEveryFileMask = "*.*";
constexpr int kListLeft = 6;
constexpr int kListRight = 30;
constexpr int kListTop = 3;
constexpr int kListPageSize = 20;
constexpr std::string_view kListTitle = " Match Files in Dir ";
constexpr int kNameColumn = 2;
constexpr int kNameCells = 8;
constexpr int kExtensionColumn = 12;
constexpr int kExtensionCells = 3;
constexpr int kSizeColumn = 16;

struct DirectoryFile {
  std::string name;
  std::uintmax_t size = 0;
};

bool MatchesMask(std::string_view mask, const std::string& name) {
  if (mask == kEveryFileMask) return true;
  return fnmatch(std::string(mask).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool LessByName(const DirectoryFile& a, const DirectoryFile& b) {
  const std::string upper_a = UpperAscii(a.name);
  const std::string upper_b = UpperAscii(b.name);
  return upper_a != upper_b ? upper_a < upper_b : a.name < b.name;
}

// The ordinary (regular, not hidden) files of the current directory that match mask, by name.
std::vector<DirectoryFile> MatchingFiles(std::string_view mask) {
  namespace fs = std::filesystem;
  std::vector<DirectoryFile> files;
  std::error_code error;
  fs::directory_iterator it(".", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code entry_error;
    if (name.empty() || name[0] == '.' || !it->is_regular_file(entry_error)) continue;
    if (!MatchesMask(mask, name)) continue;
    const std::uintmax_t size = it->file_size(entry_error);
    files.push_back({name, entry_error ? 0 : size});
  }
  std::sort(files.begin(), files.end(), LessByName);
  return files;
}

// A part of a file name as the list shows it: at most cells characters, a longer part cut with
// a "~" in its last cell, bytes that are not printable ASCII shown as "?".
std::string ListedPart(std::string_view part, std::size_t cells) {
  std::string shown;
  for (std::size_t i = 0; i < part.size() && i < cells; ++i) {
    const auto c = static_cast<std::uint8_t>(part[i]);
    shown += c >= 32 && c <= 126 ? static_cast<char>(c) : '?';
  }
  if (part.size() > cells) shown.back() = '~';
  return shown;
}

void PadTo(std::string& line, int column) {
  if (static_cast<int>(line.size()) < column - 1)
    line.resize(static_cast<std::size_t>(column - 1), ' ');
}

// The file's row in the 8.3 layout: name at column 2, extension at column 12, size at column 16.
std::string ListRow(const DirectoryFile& file) {
  const std::size_t dot = file.name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot + 1 < file.name.size();
  std::string line;
  PadTo(line, kNameColumn);
  line += ListedPart(std::string_view(file.name).substr(0, dot), kNameCells);
  if (has_extension) {
    PadTo(line, kExtensionColumn);
    line += ListedPart(std::string_view(file.name).substr(dot + 1), kExtensionCells);
    PadTo(line, kSizeColumn);
    line += Format("%8ld", static_cast<long>(std::min<std::uintmax_t>(file.size, LONG_MAX)));
  }
  return line;
}

void ShowFilePage(Ui& ui, const std::vector<DirectoryFile>& files, int start, int page_size) {
  Console& console = ui.console;
  console.ClearWindow();
  const auto cells = static_cast<std::size_t>(console.WindowWidth() - 1);
  for (int row = 1; row <= page_size; ++row) {
    PutTextAt(ui, row, 1,
              ListRow(files[static_cast<std::size_t>(start + row - 2)]).substr(0, cells));
  }
}

// Lets the user choose one of the files (at least one) in the list window; nullopt on Esc.
std::optional<std::string> ChooseFromList(Ui& ui, const std::vector<DirectoryFile>& files) {
  const int count = static_cast<int>(files.size());
  const int page_size = std::min(kListPageSize, count);
  const WindowScope list(ui, kListLeft, kListRight, kListTop, page_size + 2, kPickerBackground,
                         kPickerForeground, kListTitle);
  if (!list.opened()) return std::nullopt;
  int start = 1;
  ShowFilePage(ui, files, start, page_size);
  std::optional<std::string> chosen;
  for (;;) {
    int row = 0;
    KeyCode key = 0;
    if (!SelectLine(ui, &row, &key).has_value()) break;
    if (key == kKeyPgUp && start > 1) {
      start = std::max(start - page_size, 1);
      ShowFilePage(ui, files, start, page_size);
    } else if (key == kKeyPgDn && start + page_size - 1 < count) {
      start = std::min(start + page_size - 1, count - page_size + 1);
      ShowFilePage(ui, files, start, page_size);
    } else if (key == kKeyEnter && row >= 1 && row <= page_size) {
      chosen = files[static_cast<std::size_t>(start + row - 2)].name;
      break;
    }
  }
  return chosen;
}

}  // namespace

void PickFile(Ui& ui, std::string_view title, std::string_view mask, std::string& path) {
  const int width = std::max(static_cast<int>(title.size()) + 5, kPickerMinWidth);
  WindowScope panel(ui, kPickerLeft, width + kPickerLeft, kPickerRow, kPickerRow,
                    kPickerBackground, kPickerForeground, kPickerFooter, title);
  if (!panel.opened()) {
    path.clear();
    return;
  }
  const int typed = InputWithProposal(ui, mask, path);
  panel.Close();
  if (typed == -1) {
    path.clear();
    return;
  }
  std::vector<DirectoryFile> files = MatchingFiles(path);
  if (files.empty()) {
    path = kEveryFileMask;
    files = MatchingFiles(path);
  }
  if (files.empty()) {
    path.clear();
    return;
  }
  if (files.size() == 1 && UpperAscii(path) == UpperAscii(files.front().name)) {
    path = files.front().name;
    return;
  }
  path = ChooseFromList(ui, files).value_or(std::string());
}

}  // namespace velmorandet
