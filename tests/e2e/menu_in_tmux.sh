#!/bin/sh
# Runs the real program in a real terminal (a detached tmux pane of 80x25): waits for the main
# menu, checks its text, moves to QUIT and chooses it, then checks the exit status is 0.
# Exits 77 (skipped) where tmux is missing or cannot start.
program="$1"
bank="$2"
. "$(dirname "$0")/tmux_session.sh"
start_session

wait_for "Personal Reference DataBank v1.0" 150 || exit 1
for line in "SHOW_DICTIONARY - dictionary operations" "SELECT_REF        - select reference(s)" \
    "Enter - select command line"; do
  screen | grep -q -- "$line" || { echo "FAILED: menu line \"$line\" missing"; screen; exit 1; }
done

# Esc does not leave the main menu; Up from the first line goes to QUIT.
tmux_cmd send-keys -t menu Escape
sleep 0.3
screen | grep -q "SHOW_DICTIONARY" || { echo "FAILED: Esc left the menu"; exit 1; }
tmux_cmd send-keys -t menu Up
sleep 0.3
tmux_cmd send-keys -t menu Enter

status=$(wait_for_status 100)
if [ -z "$status" ]; then
  echo "FAILED: the program did not end after QUIT; the screen was:"
  screen
  exit 1
fi
if [ "$status" != "0" ]; then
  echo "FAILED: exit status $status after QUIT"
  exit 1
fi
echo "PASSED: menu shown, QUIT chosen, exit status 0"
