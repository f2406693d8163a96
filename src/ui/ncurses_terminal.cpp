#include "ui/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ui/console.h"
#include "ui/key_decoder.h"
#include "ui/terminal_mapping.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace velmorandet {
namespace {

constexpr int kEscDelayMs = 25;
constexpr std::size_t kMostBytesPerRead = 1024;  // keeps a flood of input from stalling the screen
constexpr int kPointerUnitsPerCell = 8;
constexpr const char kMotionTrackingOn[] = "\033[?1003h";
constexpr const char kMouseTrackingOff[] = "\033[?1003l\033[?1006l\033[?1002l\033[?1000l";

// Signals after which the terminal is given back before the default action ends the process.
constexpr int kRestoringSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                     SIGABRT, SIGBUS,  SIGFPE, SIGILL};
// Signals curses takes for itself; their actions from before the start come back at the stop.
constexpr int kCursesSignals[] = {SIGTSTP, SIGWINCH};
constexpr int kSavedSignalCount = std::size(kRestoringSignals) + std::size(kCursesSignals);

// What it takes to give the terminal back without the curses library: the bytes that leave the
// terminal's program mode (mouse reports off, attributes off, cursor shown, alternate screen left)
// and the line settings from before the start. Never changed once published.
struct RestoreRecord {
  std::string leave_sequence;
  struct termios saved_modes {};
};

// The one process-wide state of the terminal, there for the exit and signal handlers, which can
// reach nothing else: the record of the terminal that holds the screen now, null when nothing is
// to be restored (not started, stopped, or handed to a shell). Taking it is what restores, so that
// the terminal is given back once.
std::atomic<const RestoreRecord*> active_restore_record{nullptr};
static_assert(std::atomic<const RestoreRecord*>::is_always_lock_free);

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Keys typed but not read (during a long wait, or while the program ends) are this program's:
// they must not reach whatever reads the terminal next, the user's shell.
void DiscardTypedAhead() { tcflush(STDIN_FILENO, TCIFLUSH); }

// Async-signal-safe: write(2), tcflush(3) and tcsetattr(3) only.
void RestoreFromActiveRecord() {
  const RestoreRecord* record = active_restore_record.exchange(nullptr);
  if (record == nullptr) return;
  WriteAll(STDOUT_FILENO, record->leave_sequence.data(), record->leave_sequence.size());
  DiscardTypedAhead();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &record->saved_modes);
}

extern "C" void RestoreAtExit() { RestoreFromActiveRecord(); }

// Stop and continue: SIGTSTP gives the terminal back and stops the process; once continued, the
// handler tells the waiting program through the wake pipe, and the program takes the terminal
// back and draws the whole screen again (see TakeBackAfterStop), outside the handler.
std::atomic<int> wake_pipe_write_end{-1};
std::atomic<bool> continued_after_stop{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void StopWithTerminalRestored(int signal_number) {
  const int saved_errno = errno;
  RestoreFromActiveRecord();
  struct sigaction stop {}, previous {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, &previous);
  sigset_t only_this;
  sigemptyset(&only_this);
  sigaddset(&only_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &only_this, nullptr);
  raise(signal_number);  // stops here until SIGCONT
  sigaction(signal_number, &previous, nullptr);
  continued_after_stop.store(true);
  const int wake = wake_pipe_write_end.load();
  if (wake >= 0) (void)!write(wake, "c", 1);
  errno = saved_errno;
}

// Installed with SA_RESETHAND: the re-raised signal is delivered with its default action as soon
// as the handler returns.
extern "C" void RestoreAndReraise(int signal_number) {
  RestoreFromActiveRecord();
  raise(signal_number);
}

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

bool HasCapability(const char* name) { return !Capability(name).empty(); }

// Whether glyphs can be written as Unicode: the user's character set when it is UTF-8; where no
// locale is set at all (the C locale), the UTF-8 variant of it.
bool UseUnicodeLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const bool no_locale_set =
      current != nullptr && (std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0);
  return no_locale_set && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr &&
         std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

struct NcursesTerminal::Impl {
  bool Begin();
  void End();
  void Suspend();
  void Resume();

  void Present(const Console& console);
  void Draw();
  void DrawCell(int x, int y, Cell cell);
  Cell CellToShow(int x, int y) const;

  void ReadAvailable();
  bool ReadBytes(int timeout_ms);
  void DecodeInput();
  void LearnKeySequences();
  void PushKey(KeyCode key);
  void PushPointer(int x, int y, int buttons);
  void OnResize();
  void DrawTooSmallNotice();
  void SetCropWhenTooSmall(bool crop);

  void EnableMouse();
  void TakeBackAfterStop();
  bool WaitReadable(int timeout_ms);
  void BuildRestoreRecord();
  void InstallSignalHandlers();
  void RestoreSignalHandlers();

  SCREEN* screen = nullptr;
  bool running = false;    // curses started and not stopped
  bool suspended = false;  // handed to a child program
  ColourDepth depth = ColourDepth::kNone;
  bool terminal_blinks = false;
  bool unicode = false;
  bool mouse_decided = false;
  bool has_pointer = false;
  bool xterm_mouse = false;  // the terminal speaks the xterm mouse protocol
  int columns = kScreenWidth, rows = kScreenHeight;
  bool too_small_notice_shown = false;
  bool crop_when_too_small = false;

  std::deque<InputEvent> pending;
  std::vector<std::uint8_t> input_bytes;  // read, not yet decoded: the start of a sequence
  std::vector<std::pair<std::string, KeyCode>> named_bytes;  // the description's key sequences
  std::vector<NamedKeySequence> named_sequences;             // views of named_bytes
  int buttons = 0;                       // as the mouse reports left them
  // After a child program: the buttons are up, to be reported where the pointer is shown once the
  // screen is back, so that the report moves nothing.
  bool buttons_up_unreported = false;

  // The grid of the last Present, and what the terminal shows now (with the pointer on it).
  std::vector<Cell> grid = std::vector<Cell>(kScreenWidth * kScreenHeight);
  std::vector<Cell> shown = std::vector<Cell>(kScreenWidth * kScreenHeight);
  bool shown_valid = false;
  int cursor_x = 1, cursor_y = 1;
  int shown_cursor_x = 0, shown_cursor_y = 0;

  int pointer_x = 0, pointer_y = 0;
  bool pointer_visible = false;

  RestoreRecord restore;
  struct sigaction saved_actions[kSavedSignalCount] = {};
  int wake_pipe[2] = {-1, -1};  // written by the handler of SIGTSTP once continued
};

bool NcursesTerminal::Impl::Begin() {
  unicode = UseUnicodeLocale();
  tcgetattr(STDIN_FILENO, &restore.saved_modes);
  // Curses installs handlers of its own at the start: remember what was there before.
  int slot = 0;
  for (const int signal_number : kRestoringSignals) {
    sigaction(signal_number, nullptr, &saved_actions[slot++]);
  }
  for (const int signal_number : kCursesSignals) {
    sigaction(signal_number, nullptr, &saved_actions[slot++]);
  }
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return false;
  running = true;
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscDelayMs);  // else the user's choice
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The keys come as the terminal sends them, for DecodeKeys to decode.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  curs_set(1);

  terminal_blinks = HasCapability("blink");
  const bool has_colours = has_colors() && start_color() == OK;  // COLORS is known from here on
  LearnKeySequences();
  depth = DepthFor(has_colours, has_colours ? COLORS : 0, has_colours ? COLOR_PAIRS : 0);
  if (depth != ColourDepth::kNone) {
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);  // pair 0 is black on black, as the others
    for (int pair = 1; pair < ColourPairCount(depth); ++pair) {
      const PairColours colours = ColoursOfPair(pair, depth);
      init_pair(static_cast<short>(pair), static_cast<short>(colours.foreground),
                static_cast<short>(colours.background));
    }
  }
  getmaxyx(stdscr, rows, columns);
  EnableMouse();
  werase(stdscr);
  wrefresh(stdscr);
  def_prog_mode();  // the modes to come back to after a stop
  BuildRestoreRecord();
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) wake_pipe_write_end.store(wake_pipe[1]);
  InstallSignalHandlers();
  active_restore_record.store(&restore);
  return true;
}

// Whether there is a pointing device is decided here, once; a later call only asks for the
// reports again.
void NcursesTerminal::Impl::EnableMouse() {
  // Presses and releases come one by one, at once, instead of being merged into clicks.
  mouseinterval(0);
  const bool reporting =
      mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr) != 0 && has_mouse();
  if (!mouse_decided) {
    mouse_decided = true;
    has_pointer = reporting;
    xterm_mouse = has_pointer && HasCapability("kmous");
  }
  if (xterm_mouse) {
    wrefresh(stdscr);  // what curses has to send goes first
    WriteAll(STDOUT_FILENO, kMotionTrackingOn, std::strlen(kMotionTrackingOn));
  }
  keypad(stdscr, FALSE);  // the reports come as bytes too, for DecodeKeys
}

void NcursesTerminal::Impl::BuildRestoreRecord() {
  std::string& leave = restore.leave_sequence;
  if (xterm_mouse) leave += kMouseTrackingOff;
  for (const char* name : {"sgr0", "rmkx", "cnorm", "rmcup"}) leave += Capability(name);
}

void NcursesTerminal::Impl::InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = RestoreAndReraise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  int slot = 0;
  for (const int signal_number : kRestoringSignals) {
    // A signal the caller chose to ignore (a SIGHUP under nohup) stays ignored.
    if (saved_actions[slot++].sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
  struct sigaction stop {};
  stop.sa_handler = StopWithTerminalRestored;
  stop.sa_flags = SA_RESTART;  // the wake pipe ends a wait; output under way goes on
  sigemptyset(&stop.sa_mask);
  if (saved_actions[slot].sa_handler != SIG_IGN) sigaction(SIGTSTP, &stop, nullptr);
}

void NcursesTerminal::Impl::RestoreSignalHandlers() {
  int slot = 0;
  for (const int signal_number : kRestoringSignals) {
    sigaction(signal_number, &saved_actions[slot++], nullptr);
  }
  for (const int signal_number : kCursesSignals) {
    sigaction(signal_number, &saved_actions[slot++], nullptr);
  }
}

void NcursesTerminal::Impl::End() {
  if (!running) return;
  running = false;
  active_restore_record.store(nullptr);
  DiscardTypedAhead();
  if (!suspended) {
    if (xterm_mouse) WriteAll(STDOUT_FILENO, kMouseTrackingOff, std::strlen(kMouseTrackingOff));
    endwin();
  }
  suspended = false;
  delscreen(screen);
  screen = nullptr;
  RestoreSignalHandlers();
  wake_pipe_write_end.store(-1);
  for (int& fd : wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

// After a stop the terminal holds the shell's screen in the shell's modes: the program's modes,
// its alternate screen and the mouse reports come back, and the whole grid is drawn again. While
// the terminal is handed to a child, the child's owner takes it back instead.
void NcursesTerminal::Impl::TakeBackAfterStop() {
  if (!continued_after_stop.exchange(false)) return;
  char drained[16];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], drained, sizeof drained) > 0) {
  }
  if (!running || suspended) return;
  endwin();  // curses' own idea of the terminal catches up with the stop
  suspended = true;
  Resume();
  shown_valid = false;
  shown_cursor_x = shown_cursor_y = 0;
  too_small_notice_shown = false;
  Draw();
}

// Sleeps until input is there, the process has been continued after a stop, a signal came (a
// resize) or timeout_ms have passed (-1: no timeout). True when input may be pending.
bool NcursesTerminal::Impl::WaitReadable(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  const int ready = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  if (ready < 0) return true;  // interrupted: let curses look (a resize is read as a key)
  return ready > 0 && fds[0].revents != 0;
}

void NcursesTerminal::Impl::Suspend() {
  if (!running || suspended) return;
  // Input that has come for this program (keys typed ahead, a mouse release) is not the child's;
  // the mouse reports among it are of a screen that is going away.
  ReadAvailable();
  std::erase_if(pending, [](const InputEvent& e) { return e.kind == InputEvent::Kind::kPointer; });
  DiscardTypedAhead();  // what is left beyond a read's worth
  active_restore_record.store(nullptr);
  if (xterm_mouse) WriteAll(STDOUT_FILENO, kMouseTrackingOff, std::strlen(kMouseTrackingOff));
  def_prog_mode();
  endwin();
  suspended = true;
}

void NcursesTerminal::Impl::Resume() {
  if (!running || !suspended) return;
  suspended = false;
  reset_prog_mode();
  clearok(curscr, TRUE);  // the child has written over the screen
  wrefresh(stdscr);
  EnableMouse();
  // The mouse was not reported while the child ran, and the reports before it were dropped: a
  // button held at the handover has been let go since, unseen.
  buttons = 0;
  buttons_up_unreported = has_pointer;
  active_restore_record.store(&restore);
  // The size may have changed while the child ran.
  int new_rows = 0, new_columns = 0;
  getmaxyx(stdscr, new_rows, new_columns);
  if (new_rows != rows || new_columns != columns) OnResize();
}

void NcursesTerminal::Impl::Present(const Console& console) {
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x)
      grid[(y - 1) * kScreenWidth + (x - 1)] = console.At(x, y);
  }
  cursor_x = console.WindowLeft() + console.WhereX() - 1;
  cursor_y = console.WindowTop() + console.WhereY() - 1;
  Draw();
}

Cell NcursesTerminal::Impl::CellToShow(int x, int y) const {
  Cell cell = grid[(y - 1) * kScreenWidth + (x - 1)];
  if (pointer_visible && x == pointer_x / kPointerUnitsPerCell + 1 &&
      y == pointer_y / kPointerUnitsPerCell + 1) {
    cell.attr = PointerAttribute(cell.attr);
  }
  return cell;
}

// Draws the cells that differ from what the terminal shows, then the cursor; refreshes only when
// something changed.
void NcursesTerminal::Impl::Draw() {
  if (!running || suspended) return;
  if ((columns < kScreenWidth || rows < kScreenHeight) && !crop_when_too_small) {
    return DrawTooSmallNotice();
  }
  const int visible_rows = std::min(kScreenHeight, rows);
  const int visible_columns = std::min(kScreenWidth, columns);
  bool drew = false;
  for (int y = 1; y <= visible_rows; ++y) {
    for (int x = 1; x <= visible_columns; ++x) {
      const Cell wanted = CellToShow(x, y);
      Cell& on_screen = shown[(y - 1) * kScreenWidth + (x - 1)];
      if (shown_valid && wanted == on_screen) continue;
      DrawCell(x, y, wanted);
      on_screen = wanted;
      drew = true;
    }
  }
  shown_valid = true;
  const int x = std::clamp(cursor_x, 1, std::max(visible_columns, 1));
  const int y = std::clamp(cursor_y, 1, std::max(visible_rows, 1));
  if (!drew && x == shown_cursor_x && y == shown_cursor_y) return;
  wmove(stdscr, y - 1, x - 1);
  wrefresh(stdscr);
  shown_cursor_x = x;
  shown_cursor_y = y;
}

// Shown in place of the grid while the terminal is smaller than the screen, so that a cropped
// screen is never taken for the real one; the grid comes back whole once the terminal is large
// enough again.
void NcursesTerminal::Impl::DrawTooSmallNotice() {
  if (too_small_notice_shown) return;
  werase(stdscr);
  const std::string lines[] = {
      " Terminal too small: " + std::to_string(columns) + " x " + std::to_string(rows),
      " VELMORANDET needs " + std::to_string(kScreenWidth) + " x " + std::to_string(kScreenHeight),
      " Enlarge it to go on"};
  for (int i = 0; i < 3 && i < rows; ++i) mvwaddnstr(stdscr, i, 0, lines[i].c_str(), columns);
  wmove(stdscr, 0, 0);
  wrefresh(stdscr);
  too_small_notice_shown = true;
  shown_valid = false;
  shown_cursor_x = shown_cursor_y = 0;
}

// The notice or the cropped screen: whichever was shown goes, the other is drawn whole.
void NcursesTerminal::Impl::SetCropWhenTooSmall(bool crop) {
  if (crop == crop_when_too_small) return;
  crop_when_too_small = crop;
  if (!running || suspended) return;
  too_small_notice_shown = false;
  werase(stdscr);
  shown_valid = false;
  shown_cursor_x = shown_cursor_y = 0;
}

void NcursesTerminal::Impl::DrawCell(int x, int y, Cell cell) {
  const CellStyle style = StyleFor(cell.attr, depth, terminal_blinks);
  attr_t video = A_NORMAL;
  if (style.bold) video |= A_BOLD;
  if (style.blink) video |= A_BLINK;
  if (style.reverse) video |= A_REVERSE;
  const wchar_t glyph[2] = {static_cast<wchar_t>(GlyphFor(cell.ch, unicode)), L'\0'};
  cchar_t drawn;
  setcchar(&drawn, glyph, video, static_cast<short>(ColourPairFor(style, depth)), nullptr);
  // The bottom-right cell of the terminal reports an error (the cursor cannot move past it), yet
  // the cell is written.
  mvwadd_wch(stdscr, y - 1, x - 1, &drawn);
}

// Reads what the terminal has sent, the first byte waited for up to timeout_ms (-1: no limit). A
// resize met on the way is taken in at once. True when anything came.
bool NcursesTerminal::Impl::ReadBytes(int timeout_ms) {
  bool any = false;
  for (std::size_t n = 0; n < kMostBytesPerRead; ++n) {
    wtimeout(stdscr, n == 0 ? timeout_ms : 0);
    const int c = wgetch(stdscr);
    if (c == ERR) break;
    any = true;
    if (c == KEY_RESIZE) {
      OnResize();
    } else if (c >= 0 && c <= 0xFF) {
      input_bytes.push_back(static_cast<std::uint8_t>(c));
    }
  }
  return any;
}

// Turns the bytes read into events. A sequence cut off at the end waits for its rest as long as
// the escape delay; then it is taken as it stands (a lone Esc is the Esc key).
void NcursesTerminal::Impl::DecodeInput() {
  KeyDecoderOptions options;
  options.utf8 = unicode;
  options.more_may_follow = true;
  options.named_sequences = named_sequences;
  while (!input_bytes.empty()) {
    options.buttons = buttons;
    const DecodedInput decoded = DecodeKeys(input_bytes, options);
    buttons = decoded.buttons;
    pending.insert(pending.end(), decoded.events.begin(), decoded.events.end());
    if (!options.more_may_follow) {
      input_bytes.clear();  // decoded whole: the terminal has paused
      break;
    }
    input_bytes.erase(input_bytes.begin(),
                      input_bytes.begin() + static_cast<std::ptrdiff_t>(decoded.consumed));
    if (input_bytes.empty()) break;
    options.more_may_follow = ReadBytes(get_escdelay());
  }
}

void NcursesTerminal::Impl::ReadAvailable() {
  if (buttons_up_unreported) {
    buttons_up_unreported = false;
    PushPointer(pointer_x, pointer_y, 0);
  }
  ReadBytes(0);
  DecodeInput();
}

// The key sequences the terminal's description names, for the decoder to know before its own.
void NcursesTerminal::Impl::LearnKeySequences() {
  struct KeyCapability {
    const char* name;
    int curses_key;
  };
  static constexpr KeyCapability kKeyCapabilities[] = {
      {"kcuu1", KEY_UP},    {"kcud1", KEY_DOWN},  {"kcub1", KEY_LEFT}, {"kcuf1", KEY_RIGHT},
      {"khome", KEY_HOME},  {"kend", KEY_END},    {"kpp", KEY_PPAGE},  {"knp", KEY_NPAGE},
      {"kich1", KEY_IC},    {"kdch1", KEY_DC},    {"kcbt", KEY_BTAB},  {"kent", KEY_ENTER},
      {"ka1", KEY_A1},      {"ka3", KEY_A3},      {"kb2", KEY_B2},     {"kc1", KEY_C1},
      {"kc3", KEY_C3},      {"kf1", KEY_F(1)},    {"kf2", KEY_F(2)},   {"kf3", KEY_F(3)},
      {"kf4", KEY_F(4)},    {"kf5", KEY_F(5)},    {"kf6", KEY_F(6)},   {"kf7", KEY_F(7)},
      {"kf8", KEY_F(8)},    {"kf9", KEY_F(9)},    {"kf10", KEY_F(10)}, {"kf11", KEY_F(11)},
      {"kf12", KEY_F(12)},
  };
  // Only sequences: a single byte is a character, whatever the description calls it.
  for (const KeyCapability& capability : kKeyCapabilities) {
    std::string bytes = Capability(capability.name);
    const auto curses_key = static_cast<std::uint32_t>(capability.curses_key);
    const KeyCode key = KeyCodeFor(CursesKey{curses_key, true});
    if (bytes.size() >= 2 && key != 0) named_bytes.push_back({std::move(bytes), key});
  }
  for (const auto& [bytes, key] : named_bytes) named_sequences.push_back({bytes, key});
}

void NcursesTerminal::Impl::PushKey(KeyCode key) {
  InputEvent event;
  event.kind = InputEvent::Kind::kKey;
  event.key = key;
  pending.push_back(event);
}

// Every report is kept, motion included: the input loop moves its highlight by one cell per
// report, so that merging reports would leave the highlight behind the mouse.
void NcursesTerminal::Impl::PushPointer(int x, int y, int state) {
  InputEvent event;
  event.kind = InputEvent::Kind::kPointer;
  event.x = x;
  event.y = y;
  event.buttons = state;
  pending.push_back(event);
}

// Curses has resized its screen already: draw the whole grid again on the new size.
void NcursesTerminal::Impl::OnResize() {
  getmaxyx(stdscr, rows, columns);
  too_small_notice_shown = false;
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid = false;
  shown_cursor_x = shown_cursor_y = 0;
  Draw();
}

NcursesTerminal::NcursesTerminal() : impl_(std::make_unique<Impl>()) {}

NcursesTerminal::~NcursesTerminal() { Stop(); }

std::unique_ptr<NcursesTerminal> NcursesTerminal::Start() {
  constexpr std::pair<int, const char*> kStandardStreams[] = {{STDIN_FILENO, "input"},
                                                              {STDOUT_FILENO, "output"}};
  for (const auto& [fd, name] : kStandardStreams) {
    if (isatty(fd)) continue;
    std::fprintf(stderr,
                 "velmorandet: standard %s is not a terminal; the program's screens need one "
                 "(run it in a terminal window, without redirection)\n",
                 name);
    return nullptr;
  }
  static const bool exit_handler_registered = std::atexit(RestoreAtExit) == 0;
  (void)exit_handler_registered;
  std::unique_ptr<NcursesTerminal> terminal(new NcursesTerminal());
  errno = 0;
  if (!terminal->impl_->Begin()) {
    // Curses tells no more than that it could not start: memory that ran out is said as such,
    // not taken for a terminal it cannot drive.
    if (errno == ENOMEM) throw std::bad_alloc();
    const char* name = std::getenv("TERM");
    std::fprintf(stderr, "velmorandet: cannot drive the terminal \"%s\"\n", name ? name : "");
    return nullptr;
  }
  return terminal;
}

void NcursesTerminal::Stop() { impl_->End(); }

InputEvent NcursesTerminal::PeekInput() {
  impl_->TakeBackAfterStop();
  if (impl_->pending.empty() && impl_->running && !impl_->suspended) impl_->ReadAvailable();
  return impl_->pending.empty() ? InputEvent{} : impl_->pending.front();
}

void NcursesTerminal::PopInput() {
  if (!impl_->pending.empty()) impl_->pending.pop_front();
}

namespace {

// Whether the terminal behind standard input is gone (its window closed, the line hung up): a
// read from it would fail at once, for ever.
bool InputHungUp() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return errno != EINTR;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

void NcursesTerminal::WaitForInput(int timeout_ms) {
  Impl& impl = *impl_;
  impl.TakeBackAfterStop();
  if (!impl.pending.empty() || !impl.running || impl.suspended) return;
  impl.Draw();  // the pointer may have moved since the last Present
  if (impl.buttons_up_unreported) {
    impl.ReadAvailable();
    return;
  }
  const bool readable = impl.WaitReadable(timeout_ms < 0 ? -1 : timeout_ms);
  if (continued_after_stop.load()) return impl.TakeBackAfterStop();
  if (!readable) return;
  if (impl.ReadBytes(0)) {
    impl.DecodeInput();
    return;
  }
  // Nobody is left to type: end as a hang-up does, rather than wait on a dead line at full speed.
  if (InputHungUp()) {
    Stop();
    raise(SIGHUP);
    std::exit(128 + SIGHUP);  // SIGHUP was ignored when the program started
  }
}

bool NcursesTerminal::HasPointer() const { return impl_->has_pointer; }

void NcursesTerminal::ShowPointerAt(int x, int y, bool visible) {
  impl_->pointer_x = std::max(x, 0);
  impl_->pointer_y = std::max(y, 0);
  impl_->pointer_visible = visible;
}

void NcursesTerminal::Present(const Console& console) {
  impl_->TakeBackAfterStop();
  impl_->Present(console);
}

void NcursesTerminal::Bell() {
  if (impl_->running && !impl_->suspended) beep();
}

void NcursesTerminal::CropWhenTooSmall(bool crop) { impl_->SetCropWhenTooSmall(crop); }

void NcursesTerminal::Suspend() { impl_->Suspend(); }

void NcursesTerminal::Resume() { impl_->Resume(); }

int NcursesTerminal::Columns() const { return impl_->columns; }

int NcursesTerminal::Rows() const { return impl_->rows; }

}  // namespace velmorandet
