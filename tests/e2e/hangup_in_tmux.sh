#!/bin/sh
# The terminal goes away under the running program (its tmux pane is killed while the menu
# waits), with the hang-up signal ignored as under nohup: the program must still end, not go on
# waiting on a dead line.
program="$1"
bank="$2"
. "$(dirname "$0")/tmux_session.sh"
start_session "trap '' HUP;"

wait_for "Personal Reference DataBank v1.0" 150 || exit 1
pid=$(cat "$pid_file")
tmux_cmd kill-pane -t menu
tries=50
while kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
  sleep 0.1
  tries=$((tries - 1))
done
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid"
  echo "FAILED: the program still ran 5 seconds after its terminal went away"
  exit 1
fi
echo "PASSED: the program ended when its terminal went away"
