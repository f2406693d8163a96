// Times the whole-bank scans of the selections as the program runs them: each search is driven
// through its own dialogue by a scripted headless terminal, with the real clock, so that the
// keyboard is asked at its bounded rate and the screen is drawn at most every ~30 ms, and both
// cost what they cost on a terminal: every key check is a poll() of a descriptor, every Present
// turns the changed cells into terminal output (cursor moves, colours, UTF-8 glyphs) and writes
// it to /dev/null.
//
//   velmorandet_selection_benchmark [BANK_DIR] [--repeat N] [--only NAME] [--banks with|without]
//                                   [--screens]
//
// Each search prints its wall and processor time (the best of N runs; the wall time includes the
// opening of the dialogue's windows, which the window manager paces with short delays), the
// references in the buffer afterwards, and how often the screen was drawn and the keyboard asked.
// --screens prints the last screen each search drew.
// BANK_DIR defaults to $VELMORANDET_BANK, then /work/bigbank/VIZAZERI. Every search runs on the
// bank as it is and on a view of it without reverse files (a temporary directory of links to
// every other file), where the objects are converted to references by scanning the tables.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "bank/bank.h"
#include "bank/dictionary.h"
#include "bank/field_tables.h"
#include "buffer/session.h"
#include "select/abstract_search.h"
#include "select/dictionary_selection.h"
#include "select/group_selection.h"
#include "ui/clock.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_codes.h"
#include "ui/prompts.h"
#include "ui/terminal.h"
#include "ui/text_util.h"
#include "ui/virtual_terminal.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

namespace fs = std::filesystem;

// A terminal that nobody looks at. Input comes from a script of keys and "scan" marks: a scan
// mark reads as no input, so that a scan meeting it runs to its end, and the first wait for
// input (a dialogue after the scan) removes it. Past the script every read gives Esc.
class HeadlessTerminal : public Terminal {
 public:
  HeadlessTerminal() {
    if (pipe(idle_pipe_) != 0) idle_pipe_[0] = idle_pipe_[1] = -1;
    null_fd_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  ~HeadlessTerminal() override {
    for (int fd : {idle_pipe_[0], idle_pipe_[1], null_fd_}) {
      if (fd >= 0) close(fd);
    }
  }

  void AddKey(KeyCode key) { script_.push_back(key); }
  void AddText(std::string_view text) {
    for (char c : text) AddKey(KeyForChar(c));
  }
  void AddLine(std::string_view text) {
    AddText(text);
    AddKey(kKeyEnter);
  }
  void AddScan() { script_.push_back(kScanMark); }
  void Reset() {
    script_.clear();
    presents_ = peeks_ = 0;
    bytes_written_ = 0;
    past_script_ = 0;
  }

  InputEvent PeekInput() override {
    ++peeks_;
    pollfd idle{idle_pipe_[0], POLLIN, 0};
    poll(&idle, 1, 0);  // what asking the terminal for a key costs
    InputEvent event;
    if (script_.empty()) {
      if (++past_script_ > kPastScriptLimit) {
        std::fprintf(stderr, "the dialogue does not end; script exhausted\n");
        std::exit(2);
      }
      event.kind = InputEvent::Kind::kKey;
      event.key = kKeyEsc;
      return event;
    }
    if (script_.front() == kScanMark) return event;
    event.kind = InputEvent::Kind::kKey;
    event.key = script_.front();
    return event;
  }
  void PopInput() override {
    if (!script_.empty() && script_.front() != kScanMark) script_.pop_front();
  }
  void WaitForInput(int) override {
    if (!script_.empty() && script_.front() == kScanMark) script_.pop_front();
  }
  bool HasPointer() const override { return false; }
  void ShowPointerAt(int, int, bool) override {}
  void Present(const Console& console) override {
    ++presents_;
    last_shown_ = ScreenText(console);
    std::string& out = output_;
    out.clear();
    int attr = -1;
    for (int y = 1; y <= kScreenHeight; ++y) {
      bool positioned = false;
      for (int x = 1; x <= kScreenWidth; ++x) {
        const Cell cell = console.At(x, y);
        Cell& shown = shown_[(y - 1) * kScreenWidth + (x - 1)];
        if (shown_valid_ && shown == cell) {
          positioned = false;
          continue;
        }
        if (!positioned) out += Format("\x1b[%d;%dH", y, x);
        positioned = true;
        if (cell.attr != attr) {
          attr = cell.attr;
          out += Format("\x1b[0;%d;%dm", 30 + (attr & 7), 40 + ((attr >> 4) & 7));
        }
        AppendCp437AsUtf8(cell.ch, out);
        shown = cell;
      }
    }
    shown_valid_ = true;
    out += Format("\x1b[%d;%dH", console.WindowTop() + console.WhereY() - 1,
                  console.WindowLeft() + console.WhereX() - 1);
    if (null_fd_ >= 0)
      bytes_written_ += std::max<ssize_t>(0, write(null_fd_, out.data(), out.size()));
  }
  void Bell() override {}
  void Suspend() override {}
  void Resume() override {}
  void CropWhenTooSmall(bool) override {}
  int Columns() const override { return kScreenWidth; }
  int Rows() const override { return kScreenHeight; }

  long presents() const { return presents_; }
  const std::string& last_shown() const { return last_shown_; }
  long peeks() const { return peeks_; }
  long long bytes_written() const { return bytes_written_; }

 private:
  static constexpr KeyCode kScanMark = 0xFEFE;
  static constexpr int kPastScriptLimit = 100000;

  std::deque<KeyCode> script_;
  int idle_pipe_[2] = {-1, -1};
  int null_fd_ = -1;
  std::string output_;
  std::string last_shown_;
  std::array<Cell, kScreenWidth * kScreenHeight> shown_{};
  bool shown_valid_ = false;
  long presents_ = 0, peeks_ = 0;
  long long bytes_written_ = 0;
  int past_script_ = 0;
};

// A view of the bank without its reverse files: links to every other file.
class BankWithoutReverseFiles {
 public:
  explicit BankWithoutReverseFiles(const std::string& bank_dir) {
    std::string pattern = (fs::temp_directory_path() / "velmorandet-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    dir_ = root_ + "/VIZAZERI/";
    fs::create_directory(dir_);
    for (const fs::directory_entry& entry : fs::directory_iterator(bank_dir)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && name.substr(name.size() - 4) == ".rev") continue;
      fs::create_symlink(fs::absolute(entry.path()), dir_ + name);
    }
  }
  ~BankWithoutReverseFiles() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string root_, dir_;
};

// A session on the bank as start-up prepares it, over the headless terminal.
struct BenchSession {
  explicit BenchSession(const std::string& bank_dir)
      : ui(terminal, clock, speaker), session(ui, bank) {
    bank.search.candidates = {bank_dir};
    bank.overflow_warning = [this](const char* text) { ShowAlert(ui, text); };
    ready = ProbeBankConfiguration(bank) == 1 && InitWindows(ui) == 1;
    session.reference_bound = ReadReferenceBound(bank);
  }

  HeadlessTerminal terminal;
  RealClock clock;
  SilentSpeaker speaker;
  Ui ui;
  Bank bank;
  Session session;
  bool ready = false;
};

// One search: its name, the keys of its dialogue, and the command that runs it.
struct Search {
  std::string name;
  std::string what;
  std::function<void(BenchSession&)> script;
  std::function<void(Session&)> run;
};

// Keys that pick the dictionary entry `entry` in the pick-mode browser: the entry as start text
// puts it on the first row, and the cursor starts on the page's last row.
void PickEntry(HeadlessTerminal& terminal, std::string_view entry) {
  terminal.AddLine(entry);
  for (int i = 0; i < 19; ++i) terminal.AddKey(kKeyUp);
  terminal.AddKey(kKeyEnter);
}

std::vector<Search> Searches() {
  std::vector<Search> searches;
  const auto dictionary = [&](std::string name, FieldKind kind, std::string context) {
    searches.push_back({std::move(name), "context \"" + context + "\"",
                        [context](BenchSession& b) {
                          b.terminal.AddLine(context);
                          b.terminal.AddScan();
                        },
                        [kind](Session& s) { SelectByDictionaryContext(s, kind); }});
  };
  dictionary("dictionary/titles", kTitles, "Z-DNA");
  dictionary("dictionary/authors", kAuthors, "A.B.C.");
  dictionary("dictionary/journals", kJournalReferences, "152:11");
  dictionary("dictionary/keywords", kKeywords, "TRP1");

  searches.push_back({"group/title", "title context \"Z-D-A\"",
                      [](BenchSession& b) {
                        b.terminal.AddKey(kKeyEnter);
                        b.terminal.AddLine("Z-D-A");
                        b.terminal.AddKey(kKeyF1);
                        b.terminal.AddScan();
                        b.terminal.AddKey(kKeyEsc);  // the buffer display
                      },
                      [](Session& s) { GroupContextSelection(s); }});
  searches.push_back({"group/author+keyword+title", "SMITH J.; DNA repair; title \"-\"",
                      [](BenchSession& b) {
                        b.terminal.AddKey(kKeyDown);
                        b.terminal.AddKey(kKeyEnter);
                        PickEntry(b.terminal, "SMITH J.");
                        b.terminal.AddKey(kKeyDown);
                        b.terminal.AddKey(kKeyEnter);
                        PickEntry(b.terminal, "DNA REPAIR");
                        b.terminal.AddKey(kKeyUp);
                        b.terminal.AddKey(kKeyUp);
                        b.terminal.AddKey(kKeyEnter);
                        b.terminal.AddLine("-");
                        b.terminal.AddKey(kKeyF1);
                        b.terminal.AddScan();
                        b.terminal.AddKey(kKeyEsc);
                      },
                      [](Session& s) { GroupContextSelection(s); }});

  const auto abstract = [&](std::string name, std::string context, bool mismatches) {
    searches.push_back({std::move(name),
                        "context \"" + context + "\"" + (mismatches ? ", mismatches" : ""),
                        [context, mismatches](BenchSession& b) {
                          b.terminal.AddLine(context);
                          b.terminal.AddText(mismatches ? "Y" : "N");
                          b.terminal.AddScan();
                        },
                        [](Session& s) { AbstractContextSearch(s); }});
  };
  abstract("abstract/exact", "GATCGATC", false);
  abstract("abstract/mismatches", "GATCGATCGATC", true);
  return searches;
}

struct Figures {
  double seconds = 0;
  double cpu_seconds = 0;
  int hits = 0;
  long presents = 0, peeks = 0;
};

Figures RunOnce(BenchSession& b, const Search& search) {
  b.session.buffer.Clear();
  b.terminal.Reset();
  search.script(b);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  search.run(b.session);
  const std::clock_t cpu_end = std::clock();
  const auto end = std::chrono::steady_clock::now();
  Figures f;
  f.seconds = std::chrono::duration<double>(end - start).count();
  f.cpu_seconds = static_cast<double>(cpu_end - cpu_start) / CLOCKS_PER_SEC;
  f.hits = b.session.buffer.Count();
  f.presents = b.terminal.presents();
  f.peeks = b.terminal.peeks();
  return f;
}

int Main(int argc, char** argv) {
  std::string bank_dir;
  int repeat = 1;
  std::string only;
  std::string_view banks = "both";
  bool screens = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--screens") {
      screens = true;
    } else if (arg == "--banks" && i + 1 < argc) {
      banks = argv[++i];
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      bank_dir = std::string(arg);
    }
  }
  if (bank_dir.empty()) {
    const char* setting = std::getenv("VELMORANDET_BANK");
    bank_dir = setting != nullptr ? setting : "/work/bigbank/VIZAZERI";
  }
  if (bank_dir.back() != '/') bank_dir += '/';

  BenchSession with_reverse(bank_dir);
  if (!with_reverse.ready) {
    std::fprintf(stderr, "%s: no bank in %s\n", argv[0], bank_dir.c_str());
    return 1;
  }
  const BankWithoutReverseFiles view(bank_dir);
  BenchSession without_reverse(view.dir());
  if (!without_reverse.ready) {
    std::fprintf(stderr, "%s: the view without reverse files failed\n", argv[0]);
    return 1;
  }
  std::printf("bank %s: %d references\n", bank_dir.c_str(),
              with_reverse.session.reference_bound - 2);
  std::printf("%-28s %-8s %-40s %7s %7s %6s %8s %6s\n", "search", "reverse", "what", "wall s",
              "cpu s", "hits", "presents", "polls");
  for (const Search& search : Searches()) {
    if (!only.empty() && search.name.find(only) == std::string::npos) continue;
    for (BenchSession* b : {&with_reverse, &without_reverse}) {
      if (banks != "both" && (banks == "with") != (b == &with_reverse)) continue;
      Figures best;
      for (int r = 0; r < repeat; ++r) {
        const Figures f = RunOnce(*b, search);
        if (r == 0 || f.seconds < best.seconds) best = f;
      }
      std::printf("%-28s %-8s %-40s %7.3f %7.3f %6d %8ld %6ld\n", search.name.c_str(),
                  b == &with_reverse ? "yes" : "no", search.what.c_str(), best.seconds,
                  best.cpu_seconds, best.hits, best.presents, best.peeks);
      if (screens) std::printf("%s\n", b->terminal.last_shown().c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace
}  // namespace velmorandet

int main(int argc, char** argv) { return velmorandet::Main(argc, argv); }
