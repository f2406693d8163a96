#!/usr/bin/env bash
# The include check refuses the tree under wrong/: exit status 1, and each wrong include named.
set -u
here=$(cd "$(dirname "$0")" && pwd)
output=$("$here/check_includes.sh" "$here/wrong" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "expected exit status 1, got $status"; exit 1; }
for expected in 'src/search/climbs_out.cpp: includes through a parent folder' \
                'src/ui/decodes_records.cpp: includes the storage layer' \
                'tools/query/reads_records.cpp: includes the storage layer'; do
  grep -qF "$expected" <<<"$output" || { echo "missing: $expected"; exit 1; }
done
