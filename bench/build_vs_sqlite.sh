#!/bin/sh
# Times building a bank of N generated references (default 1000000) against SQLite loading the
# same references, in the same run: mkbank from the line format, and sqlite3's .import of one row
# per reference (id, authors, title, journal, keywords, abstract, cc) into a table without
# indexes, in one transaction. The rows are made beforehand (untimed). Prints wall time and peak
# memory of each, and the bank's size.
#   bench/build_vs_sqlite.sh [N] [BUILD_DIR]
set -eu
count=${1:-1000000}
build=${2:-build}
for tool in sqlite3 python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "build_vs_sqlite: $tool is needed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/velmorandet-genrefs" "$count" --seed 1994 > "$work/refs.txt"
python3 - "$work/refs.txt" "$work/refs.tsv" <<'PY'
import sys
codes = ["ID", "RA", "RT", "RL", "KW", "AB", "CC"]
out = open(sys.argv[2], "w", encoding="latin-1", newline="\n")
fields, current = {}, None
for line in open(sys.argv[1], encoding="latin-1"):
    line = line.rstrip("\r\n")
    if line.startswith("//"):
        out.write("\t".join(fields.get(c, "").replace("\t", " ") for c in codes) + "\n")
        fields, current = {}, None
    elif line[:1] == " ":
        if current:
            fields[current] += " " + line.strip()
    elif line.strip():
        current = line[:2]
        fields[current] = (fields.get(current, "") + " " + line[2:].strip()).strip()
PY
cat > "$work/load.sql" <<SQL
PRAGMA journal_mode=OFF;
PRAGMA synchronous=OFF;
CREATE TABLE refs(id TEXT, authors TEXT, title TEXT, journal TEXT, keywords TEXT, abstract TEXT, cc TEXT);
.mode tabs
BEGIN;
.import $work/refs.tsv refs
COMMIT;
SQL
/usr/bin/time -f "velmorandet-mkbank: %e s, %M KB peak" \
  "$build/bin/velmorandet-mkbank" "$work/refs.txt" -o "$work/bank/VIZAZERI" --quiet
/usr/bin/time -f "sqlite3 .import:    %e s, %M KB peak" sqlite3 "$work/refs.db" < "$work/load.sql" >/dev/null
echo "bank: $(du -sb "$work/bank/VIZAZERI" | cut -f1) bytes; $count references; $(nproc) cores"
