# Shared by the real-terminal tests: a private tmux server with one session running the program,
# 80x25 unless `columns` and `rows` say otherwise, with `extra_env` (NAME=value ...) in the
# program's environment; once it ends, the pane runs `after_program` (default: sleep 30). Source it after setting `program` and `bank`; start_session exits 77 (skipped) where
# tmux is missing or cannot start. The program's process id is written to $pid_file, its exit
# status to $status_file.
socket="velmorandet-test-$$"
work=$(mktemp -d) || exit 1
status_file="$work/status"
pid_file="$work/pid"

tmux_cmd() { tmux -L "$socket" "$@"; }
finish() {
  tmux_cmd kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT

# start_session [shell commands to run first, e.g. "trap '' HUP;"]
start_session() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIPPED: tmux is not installed"
    exit 77
  fi
  if ! tmux_cmd -f /dev/null new-session -d -x "${columns:-80}" -y "${rows:-25}" -s menu \
      "$1 sh -c 'echo \$\$ > $pid_file; exec env TERM=xterm-256color VELMORANDET_BANK=$bank $extra_env $program';
       echo \$? > '$status_file'; ${after_program:-sleep 30}"; then
    echo "SKIPPED: tmux cannot start a session here"
    exit 77
  fi
}

screen() { tmux_cmd capture-pane -p -t menu; }

# Wait until `pattern` is on the screen, for at most `tries` tenths of a second.
wait_for() {
  pattern="$1"
  tries="$2"
  while [ "$tries" -gt 0 ]; do
    if screen | grep -q -- "$pattern"; then return 0; fi
    sleep 0.1
    tries=$((tries - 1))
  done
  echo "FAILED: \"$pattern\" did not appear; the screen was:"
  screen
  return 1
}

# Waits for the main menu, chooses DOS_SHELL (three lines up from the first) and waits for its
# greeting.
open_dos_shell() {
  wait_for "Personal Reference DataBank v1.0" 150 || return 1
  tmux_cmd send-keys -t menu Up Up Up Enter
  wait_for "type EXIT to return" 50
}

# Wait until the program has ended, for at most `tries` tenths of a second; prints its status.
wait_for_status() {
  tries="$1"
  while [ ! -s "$status_file" ] && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  cat "$status_file" 2>/dev/null
}
