#!/usr/bin/env bash
# compare_query_builds.sh OLD_BIN NEW_BIN BANK_DIR [REPEAT]: velmorandet-query of two builds (the
# bin/ folders of two build trees) timed side by side as whole processes on one bank, every kind
# of search, with one thread (VELMORANDET_THREADS=1) and with all of them (the default). The runs
# of the two builds are interleaved (old, new, old, new, ...) so that the machine's load falls on
# both alike; each row gives the medians of REPEAT runs (default 9) of wall and CPU (user + system)
# seconds and the ratios new / old. The outputs of the two builds must be the same: a row whose
# outputs differ is marked. Every run reads the bank warm (the runs before it read its files).
# The load of the machine before and after the table is printed with it.
#
#   velmorandet-genrefs 1000000 --seed 1994 | velmorandet-mkbank - -o /tmp/BANK
#   bench/compare_query_builds.sh old/build/bin build/bin /tmp/BANK 11
set -euo pipefail
old=${1:?usage: compare_query_builds.sh OLD_BIN NEW_BIN BANK_DIR [REPEAT]}
new=${2:?usage: compare_query_builds.sh OLD_BIN NEW_BIN BANK_DIR [REPEAT]}
bank=${3:?usage: compare_query_builds.sh OLD_BIN NEW_BIN BANK_DIR [REPEAT]}
repeat=${4:-9}
[ -x /usr/bin/time ] || { echo "needs GNU time (scripts/setup-bench-deps)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# label|arguments: the searches of the browser's SELECT_REF, the group selection, the index-name
# lookup of number files, the abstract search with and without mismatches, and the whole bank.
searches=(
  "title|--title PROTEIN --count"
  "title pattern|--title-pattern S-QUENCE --count"
  "author|--author SMITH --count"
  "journal|--journal 1989 --count"
  "keyword|--keyword REPAIR --count"
  "group (title, author, keyword)|--title-pattern GENE --author JONES --keyword DNA --count"
  "index names|--index SMIT8901 --index JACK9301 --index TANA8201"
  "abstract|--abstract GATC --count"
  "abstract, mismatches|--abstract GATTC --mismatches --count"
  "every reference, numbers|--format numbers"
)

# One run of program: appends "wall cpu" (seconds) to file; the output goes to $work/out.
timed() {
  local threads=$1 program=$2 file=$3
  shift 3
  local start end
  start=$(date +%s.%N)
  if [ "$threads" = 1 ]; then
    VELMORANDET_THREADS=1 /usr/bin/time -f "%U %S" -o "$work/time" "$program" --bank "$bank" "$@" \
      > "$work/out" 2>/dev/null || true
  else
    /usr/bin/time -f "%U %S" -o "$work/time" "$program" --bank "$bank" "$@" > "$work/out" \
      2>/dev/null || true
  fi
  end=$(date +%s.%N)
  tail -n 1 "$work/time" | awk -v s="$start" -v e="$end" '{ print e - s, $1 + $2 }' >> "$file"
}

# The median of column c of file.
median() {
  cut -d' ' -f"$2" "$1" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
echo "| search | threads | old wall s | new wall s | new/old | old CPU s | new CPU s | new/old |"
echo "|---|---|---|---|---|---|---|---|"
for entry in "${searches[@]}"; do
  label=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  for threads in 1 all; do
    : > "$work/old.times"
    : > "$work/new.times"
    same=yes
    for ((i = 0; i < repeat; i++)); do
      timed "$threads" "$old/velmorandet-query" "$work/old.times" "${args[@]}"
      mv "$work/out" "$work/old.out"
      timed "$threads" "$new/velmorandet-query" "$work/new.times" "${args[@]}"
      cmp -s "$work/out" "$work/old.out" || same=no
    done
    mark=""
    [ "$same" = yes ] || mark=" (outputs differ)"
    awk -v label="$label$mark" -v threads="$threads" \
        -v ow="$(median "$work/old.times" 1)" -v nw="$(median "$work/new.times" 1)" \
        -v oc="$(median "$work/old.times" 2)" -v nc="$(median "$work/new.times" 2)" 'BEGIN {
      printf "| %s | %s | %.3f | %.3f | %.2f | %.2f | %.2f | %s |\n", label, threads, ow, nw,
             nw / ow, oc, nc, (oc > 0 ? sprintf("%.2f", nc / oc) : "-")
    }'
  done
done
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
