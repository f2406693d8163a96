#!/usr/bin/env bash
# Runs one fuzz target for a bounded time: run_fuzzer.sh PROGRAM SEEDS TARGET WORK SECONDS [JOBS]
# The corpus grows in WORK/TARGET/corpus (seeded from SEEDS/TARGET); findings land in
# WORK/TARGET/findings/ and make the run fail. FUZZ_SEED fixes libFuzzer's seed, so that the short
# runs of the tests mutate the same way at every run (a long run takes a new seed each time).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "$1") seeds=$(realpath "$2") target=$3 work=$4 seconds=$5 jobs=${6:-1}
mkdir -p "$work"
work=$(realpath "$work")
corpus=$work/$target/corpus
findings=$work/$target/findings
mkdir -p "$corpus" "$findings"
max_len=$(cat "$seeds/$target.max_len")
cd "$work/$target"
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# libFuzzer's own -timeout checks with SIGALRM every second; the builder's temporary directory is
# removed on SIGALRM (a signal that ends a program by default), under a build still running, so
# that the targets that build banks would fail at random. Its timer stays off (-timeout=0) and
# a run that hangs is ended from outside, counted as a failure.
options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=0 -rss_limit_mb=2048
         -artifact_prefix="$findings/" -print_final_stats=1)
if [ -n "${FUZZ_SEED:-}" ]; then
  options+=(-seed="$FUZZ_SEED")
fi
if [ "$jobs" -gt 1 ]; then
  options+=(-jobs="$jobs" -workers="$jobs")
fi
status=0
timeout -k 10 $((seconds + 120)) "$program" "${options[@]}" "$corpus" "$seeds/$target" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "run_fuzzer.sh: $target ran past its time by two minutes: an input hangs" >&2
fi
exit "$status"
