#!/bin/sh
# Standard input that is not a terminal: one line on standard error naming it, exit status 1,
# and nothing at all written to standard output (no screen drawn, no terminal mode changed).
program="$1"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$program" </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" = "1" ] || { echo "FAILED: exit status $status, not 1"; exit 1; }
[ ! -s "$work/out" ] || { echo "FAILED: standard output got $(wc -c <"$work/out") bytes"; exit 1; }
[ "$(wc -l <"$work/err")" = "1" ] || { echo "FAILED: standard error:"; cat "$work/err"; exit 1; }
grep -q "^velmorandet: standard input is not a terminal" "$work/err" ||
  { echo "FAILED: the message does not name standard input:"; cat "$work/err"; exit 1; }
echo "PASSED: $(cat "$work/err")"
