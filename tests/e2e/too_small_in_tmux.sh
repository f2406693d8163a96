#!/bin/sh
# The terminal made too small under the running program: its notice shows, and what is typed
# meanwhile (three lines up and Enter would run DOS_SHELL, Esc) is dropped, not acted on unseen;
# enlarged again, the menu is back and takes keys. At start-up the notice says that Esc leaves,
# and Esc does so with status 1.
program="$1"
bank="$2"
. "$(dirname "$0")/tmux_session.sh"
start_session

wait_for "Personal Reference DataBank v1.0" 150 || exit 1
tmux_cmd resize-window -t menu -x 60 -y 20
wait_for "Terminal too small: 60 x 20" 50 || exit 1
screen | grep -q "Enlarge it to go on" || { echo "FAILED: the notice has no way on"; screen; exit 1; }
tmux_cmd send-keys -t menu Up Up Up Enter Escape Enter
sleep 0.5
tmux_cmd resize-window -t menu -x 80 -y 25
wait_for "SHOW_DICTIONARY - dictionary operations" 50 || exit 1
sleep 0.3
if screen | grep -q "type EXIT"; then
  echo "FAILED: a key typed while the screen was hidden ran DOS_SHELL"
  screen
  exit 1
fi
tmux_cmd send-keys -t menu Up
sleep 0.3
tmux_cmd send-keys -t menu Enter
status=$(wait_for_status 100)
if [ "$status" != "0" ]; then
  echo "FAILED: QUIT after the terminal was enlarged ended with status \"$status\""
  screen
  exit 1
fi
tmux_cmd kill-server >/dev/null 2>&1

# Start-up on a terminal too small: its own notice, and Esc leaves.
socket="velmorandet-test-$$-start"
rm -f "$status_file"
columns=50 rows=10 start_session
wait_for "Enlarge it, or Esc - exit" 150 || exit 1
tmux_cmd send-keys -t menu Escape
status=$(wait_for_status 100)
if [ "$status" != "1" ]; then
  echo "FAILED: Esc at the start-up notice ended with status \"$status\", not 1"
  screen
  exit 1
fi
echo "PASSED: input dropped while the screen was hidden; start-up's notice left with Esc"
