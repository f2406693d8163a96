#!/bin/sh
# The browser under a limit on its memory (ulimit -v), from too little to load its libraries to
# enough for the menu: wherever the memory runs out it ends with a line that says so (status 2,
# 3 when the bank cannot be mapped, 1 from curses itself as it starts) and the terminal as it
# was (no alternate screen, the cursor shown, the mouse off, the line discipline cooked with
# echo); it never takes the shortage for something else (no bank, a terminal it cannot drive)
# and is never ended by a signal. Where the memory suffices, the menu comes and QUIT ends with status 0, and the limits
# rise no further.
program="$1"
bank="$2"
dir=$(dirname "$0")
status=0
short=0
enough=0
limit=4000
step=250  # fine where the program starts; coarser once the bank is mapped, as each run shows
          # the title and the alert
while [ "$enough" = 0 ] && [ "$limit" -le 64000 ]; do
  result=$(
    . "$dir/tmux_session.sh"
    after_program="ulimit -S -v unlimited; stty -a > '$work/stty' 2>&1; sleep 30"
    program="$program 2>$work/err"
    start_session "ulimit -S -v $limit;"
    tries=100
    while [ ! -s "$status_file" ] && [ "$tries" -gt 0 ]; do
      screen | grep -q "Personal Reference DataBank v1.0" && break
      sleep 0.1
      tries=$((tries - 1))
    done
    if [ ! -s "$status_file" ]; then
      if ! screen | grep -q "Personal Reference DataBank v1.0"; then
        echo "FAILED: neither the menu nor an end"
        screen
        exit 1
      fi
      tmux_cmd send-keys -t menu Up Enter
      [ "$(wait_for_status 50)" = 0 ] || { echo "FAILED: QUIT did not end with status 0"; exit 1; }
      echo "ENOUGH"
      exit 0
    fi
    code=$(cat "$status_file")
    err=$(cat "$work/err" 2>/dev/null)
    case "$code" in
      127) echo "UNLOADED"; exit 0 ;;
      1|2|3) ;;
      *) echo "FAILED: status $code: $err"; exit 1 ;;
    esac
    case "$err" in
      *[Mm]emory*|"velmorandet: "*"cannot map"*) ;;
      *) echo "FAILED: status $code without a word of memory: $err"; exit 1 ;;
    esac
    tries=20
    while [ ! -s "$work/stty" ] && [ "$tries" -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    modes=$(tmux_cmd display -p -t menu '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')
    if [ "$modes" != "0 1 0" ]; then
      echo "FAILED: status $code left (alternate screen, cursor, mouse) = ($modes)"
      exit 1
    fi
    if ! grep -q 'icanon' "$work/stty" || grep -Eq -- '(^| )-(icanon|echo)( |$)' "$work/stty"; then
      echo "FAILED: status $code left the line discipline raw:"
      cat "$work/stty"
      exit 1
    fi
    echo "SHORT $code"
  )
  case "$result" in
    ENOUGH) enough=$((enough + 1)) ;;
    "SHORT 3") short=$((short + 1)); step=1000 ;;
    SHORT*) short=$((short + 1)) ;;
    UNLOADED) ;;
    SKIPPED*) echo "$result"; exit 77 ;;
    *) echo "under $limit KB: $result"; status=1 ;;
  esac
  limit=$((limit + step))
done
if [ "$short" = 0 ] || [ "$enough" = 0 ]; then
  echo "FAILED: $short limits ran short of memory and $enough were enough: no limit tested both"
  status=1
fi
[ "$status" = 0 ] && echo "PASSED: $short limits ran short and said so, $enough were enough"
exit "$status"
