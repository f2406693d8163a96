#!/bin/sh
# SIGTSTP stops the program with the terminal given back (the shell's screen shows again);
# SIGCONT continues it with the program's screen drawn again whole, and it goes on taking keys.
# The program runs in a job of an interactive shell, as a user runs it (a process group that
# may be stopped).
program="$1"
bank="$2"
. "$(dirname "$0")/tmux_session.sh"
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux is not installed"
  exit 77
fi
if ! tmux_cmd -f /dev/null new-session -d -x 80 -y 25 -s menu "env -u ENV PS1='$ ' sh -i"; then
  echo "SKIPPED: tmux cannot start a session here"
  exit 77
fi
shell_pid=$(tmux_cmd display-message -p -t menu '#{pane_pid}')
tmux_cmd send-keys -t menu "echo before-the-program; sh -c 'TERM=xterm-256color VELMORANDET_BANK=$bank $program; echo \$? > $status_file'" Enter

wait_for "Personal Reference DataBank v1.0" 150 || exit 1
job_pid=$(pgrep -P "$shell_pid" | head -n 1)
pid=$(pgrep -P "$job_pid" | head -n 1)
[ -n "$pid" ] || { echo "FAILED: the program's process was not found"; exit 1; }
kill -TSTP "$pid"
wait_for "before-the-program" 50 || { echo "FAILED: the terminal was not given back"; exit 1; }
state=$(ps -o stat= -p "$pid")
case "$state" in
  T*) ;;
  *) echo "FAILED: the program is not stopped (state \"$state\")"; exit 1 ;;
esac
if screen | grep -q "SHOW_DICTIONARY"; then
  echo "FAILED: the menu is still on the screen after the stop"
  screen
  exit 1
fi
# The terminal's own modes: the shell's screen, no mouse reports for the shell.
modes=$(tmux_cmd display-message -p -t menu '#{alternate_on} #{mouse_any_flag}')
[ "$modes" = "0 0" ] || { echo "FAILED: stopped with alternate screen and mouse flags \"$modes\""; exit 1; }
kill -CONT "$pid"
wait_for "SHOW_DICTIONARY - dictionary operations" 50 || exit 1
for line in "Personal Reference DataBank v1.0" "QUIT" "Enter - select command line"; do
  screen | grep -q -- "$line" || { echo "FAILED: \"$line\" not drawn again"; screen; exit 1; }
done
modes=$(tmux_cmd display-message -p -t menu '#{alternate_on} #{mouse_any_flag}')
[ "$modes" = "1 1" ] || { echo "FAILED: continued with alternate screen and mouse flags \"$modes\""; exit 1; }
tmux_cmd send-keys -t menu Up
sleep 0.3
tmux_cmd send-keys -t menu Enter
status=$(wait_for_status 100)
[ "$status" = "0" ] || { echo "FAILED: status \"$status\" after QUIT"; screen; exit 1; }
echo "PASSED: stopped with the terminal given back, continued with the screen drawn again"
