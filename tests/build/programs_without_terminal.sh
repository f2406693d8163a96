#!/usr/bin/env bash
# Every companion program runs without the terminal library: none of them needs libncursesw
# (the browser alone does). Usage: programs_without_terminal.sh BROWSER PROGRAM...
set -u
browser=${1:?usage: programs_without_terminal.sh BROWSER PROGRAM...}
shift
ldd "$browser" | grep -q ncurses || { echo "$browser: no terminal library: the check sees nothing"; exit 1; }
status=0
for program in "$@"; do
  if ldd "$program" | grep ncurses; then
    echo "$program needs the terminal library"
    status=1
  fi
done
exit $status
