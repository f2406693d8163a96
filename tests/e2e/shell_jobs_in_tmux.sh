#!/bin/sh
# DOS_SHELL when the terminal goes away (its tmux pane is killed while the shell runs), or the
# program gets the hang-up itself: the program, its shell and a job the shell started in the
# background (`sleep 1000 &`) all end, as they would in the user's own shell, for /bin/sh and,
# where it is installed, bash.
program="$1"
bank="$2"
dir=$(dirname "$0")
status=0
for shell in /bin/sh /bin/bash; do
  [ -x "$shell" ] || continue
  for how in "terminal closed" "hang-up to the program"; do
  (
    extra_env="SHELL=$shell"
    . "$dir/tmux_session.sh"
    start_session
    open_dos_shell || exit 1
    tmux_cmd send-keys -t menu 'sleep 1000 & echo "JOB-$! SHELL-$$"' Enter
    wait_for "^JOB-[0-9]* SHELL-[0-9]" 50 || exit 1
    job=$(screen | sed -n 's/^JOB-\([0-9]*\) SHELL-[0-9]*.*/\1/p' | head -n 1)
    shell_pid=$(screen | sed -n 's/^JOB-[0-9]* SHELL-\([0-9]*\).*/\1/p' | head -n 1)
    pid=$(cat "$pid_file")
    if [ "$how" = "terminal closed" ]; then tmux_cmd kill-pane -t menu; else kill -HUP "$pid"; fi
    tries=50
    while { kill -0 "$pid" || kill -0 "$shell_pid" || kill -0 "$job"; } 2>/dev/null &&
        [ "$tries" -gt 0 ]; do
      sleep 0.1
      tries=$((tries - 1))
    done
    failed=0
    for what in "program:$pid" "shell:$shell_pid" "background job:$job"; do
      p=${what#*:}
      if kill -0 "$p" 2>/dev/null; then
        ps -o pid,ppid,pgid,stat,comm -p "$p" | tail -n +2
        kill -KILL "$p"
        echo "FAILED ($shell, $how): the ${what%%:*} still ran 5 seconds after"
        failed=1
      fi
    done
    [ "$failed" = 0 ] && echo "PASSED ($shell, $how): the program, its shell and the shell's job ended"
    exit "$failed"
  ) || status=1
  done
done
exit "$status"
