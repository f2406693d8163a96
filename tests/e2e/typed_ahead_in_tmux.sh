#!/bin/sh
# What the user types while the program cannot read it never reaches the shell that reads the
# terminal after the program: keys typed during the administrator block's wait, the program
# then ended by SIGTERM; and a DOS_SHELL's shell still running when SIGTERM ends the program is
# ended with it, the terminal given back in its own modes.
program="$1"
bank="$2"
passwd_tool="$3"
. "$(dirname "$0")/tmux_session.sh"
read_file="$work/read"
# After the program the pane reads one line, as the user's shell would.
after_program="read line; echo got:\$line > $read_file; sleep 30"

check_read_line() {
  tries=50
  while [ ! -s "$read_file" ] && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  got=$(cat "$read_file" 2>/dev/null)
  if [ "$got" != "got:after" ]; then
    echo "FAILED ($1): the line read after the program was \"$got\", not \"got:after\""
    screen
    exit 1
  fi
}

# 1. The administrator block's wait, keys typed into it, SIGTERM.
printf 'secret1\nsecret1\n' | VELMORANDET_ADMIN_CONF="$work/admin.conf" "$passwd_tool" administrator \
  >/dev/null || { echo "FAILED: velmorandet-passwd"; exit 1; }
extra_env="VELMORANDET_ADMIN_CONF=$work/admin.conf"
start_session
wait_for "Personal Reference DataBank v1.0" 150 || exit 1
tmux_cmd send-keys -t menu Up Up Enter
wait_for "1st level password" 50 || exit 1
tmux_cmd send-keys -t menu wrong Enter
wait_for "Wrong.. Wait" 50 || exit 1
sleep 3.5  # the alert closes by itself; the wait goes on
tmux_cmd send-keys -t menu "echo LEAKED" Enter
sleep 0.5
kill -TERM "$(cat "$pid_file")"
status=$(wait_for_status 50)
[ "$status" = "143" ] || { echo "FAILED: status \"$status\" after SIGTERM, not 143"; screen; exit 1; }
sleep 0.3
if [ -s "$read_file" ]; then
  echo "FAILED: keys typed during the wait reached the next reader: $(cat "$read_file")"
  exit 1
fi
tmux_cmd send-keys -t menu after Enter
check_read_line "after the wait"
tmux_cmd kill-server >/dev/null 2>&1

# 2. DOS_SHELL's shell running when SIGTERM ends the program.
socket="velmorandet-test-$$-shell"
rm -f "$status_file" "$read_file"
extra_env="SHELL=/bin/sh"
start_session
open_dos_shell || exit 1
tmux_cmd send-keys -t menu "echo IN-SHELL-\$\$" Enter
wait_for "^IN-SHELL-[0-9]" 50 || exit 1
shell_pid=$(screen | sed -n 's/^IN-SHELL-\([0-9][0-9]*\).*/\1/p' | head -n 1)
kill -TERM "$(cat "$pid_file")"
status=$(wait_for_status 50)
[ "$status" = "143" ] || { echo "FAILED: status \"$status\" after SIGTERM, not 143"; screen; exit 1; }
if kill -0 "$shell_pid" 2>/dev/null; then
  kill -KILL "$shell_pid"
  echo "FAILED: the shell outlived the program"
  exit 1
fi
tmux_cmd send-keys -t menu after Enter
check_read_line "after the shell"
echo "PASSED: keys typed ahead discarded; the shell ended with the program"
