#!/bin/sh
# Runs the shell sessions that README.md shows and fails when one answers otherwise than shown.
# A session is an indented block whose lines start with "$ ": each such line is run with sh in
# one scratch directory for the whole README (so later sessions see the files of earlier ones),
# with the built programs first on PATH and VELMORANDET_BANK naming the demo bank; the indented
# lines below it, up to the next "$ " line or the end of the block, are what it must print
# (standard output and standard error together).
#   examples_run_as_shown.sh README.md BIN_DIR DEMO_BANK
readme="$1"
bin_dir="$2"
demo_bank="$3"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/run" "$scratch/cases"

# Cut the sessions into cases/N.cmd and cases/N.out.
awk -v dir="$scratch/cases" '
  function close_case() { if (n > 0) { close(cmd); close(out) } }
  /^    \$ / {
    close_case(); n++
    cmd = sprintf("%s/%04d.cmd", dir, n); out = sprintf("%s/%04d.out", dir, n)
    print substr($0, 7) > cmd; printf "" > out; in_case = 1; next
  }
  /^    / && in_case { print substr($0, 5) >> out; next }
  /^$/ && in_case { next }
  { in_case = 0 }
  END { close_case() }
' "$readme"

count=0
failed=0
for cmd in "$scratch"/cases/*.cmd; do
  [ -e "$cmd" ] || break
  count=$((count + 1))
  expected="${cmd%.cmd}.out"
  actual="${cmd%.cmd}.actual"
  (cd "$scratch/run" && PATH="$bin_dir:$PATH" VELMORANDET_BANK="$demo_bank" sh -c "$(cat "$cmd")" \
    >"$actual" 2>&1)
  if ! cmp -s "$expected" "$actual"; then
    failed=$((failed + 1))
    echo "FAILED: \$ $(cat "$cmd")"
    diff "$expected" "$actual" | sed 's/^/  /'
  fi
done
if [ "$count" -eq 0 ]; then
  echo "FAILED: no session found in $readme"
  exit 1
fi
[ "$failed" -eq 0 ] || exit 1
echo "PASSED: the $count commands of $readme's sessions print what it shows"
