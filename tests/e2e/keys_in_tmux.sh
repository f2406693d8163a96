#!/bin/sh
# The real terminal's bytes through the key decoder: F1-style and cursor sequences, a lone Esc,
# and a mouse click (an SGR report, as the terminal sends it) that chooses QUIT.
program="$1"
bank="$2"
. "$(dirname "$0")/tmux_session.sh"
start_session

wait_for "Personal Reference DataBank v1.0" 150 || exit 1
# Down and Up (both the normal and the application form), Esc alone: the menu stays.
tmux_cmd send-keys -t menu -l "$(printf '\033[B\033OA')"
sleep 0.2
tmux_cmd send-keys -t menu Escape
sleep 0.3
screen | grep -q "SHOW_DICTIONARY" || { echo "FAILED: the menu went away"; screen; exit 1; }
# SHOW_DICTIONARY's line chosen by Enter opens its menu; Esc leaves it again.
tmux_cmd send-keys -t menu Enter
wait_for "Select Dictionary Type" 50 || exit 1
tmux_cmd send-keys -t menu Escape
sleep 0.5
if screen | grep -q "Select Dictionary Type"; then
  echo "FAILED: Esc did not close the dictionary menu"
  screen
  exit 1
fi
# A click on QUIT (screen column 10, row 14): the press, then the release.
tmux_cmd send-keys -t menu -l "$(printf '\033[<0;10;14M')"
sleep 0.5
tmux_cmd send-keys -t menu -l "$(printf '\033[<0;10;14m')"
status=$(wait_for_status 100)
[ "$status" = "0" ] || { echo "FAILED: the click on QUIT gave status \"$status\""; screen; exit 1; }
echo "PASSED: cursor sequences, Esc and a mouse click decoded"
