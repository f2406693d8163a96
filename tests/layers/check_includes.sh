#!/usr/bin/env bash
# The layers of the sources, lowest first, and the check that keeps them: a file under src/LAYER/
# includes only from its own layer or from a layer below it, and the storage layer's record
# access stays inside the storage layer and the bank builder.
#
#   base       what every layer shares and that knows none of them (files the user names)
#   ui, bank   the console and its windows; the bank's files (neither knows the other)
#   search     the searches without a screen (uses bank)
#   buffer     the reference buffer and its screens
#   io         reference-number files and the print file
#   browse     the dictionary browser, the reference display, the bank map
#   select     the selection screens
#   app        start-up, the main loop, the administrator block
#
# Usage: check_includes.sh ROOT   (exit 0 when every include keeps the layers, 1 otherwise)
set -u
root=${1:?usage: check_includes.sh ROOT}
cd "$root" || exit 2

# The layers each layer may include from.
declare -A allowed=(
  [base]="base"
  [ui]="ui base"
  [bank]="bank base"
  [search]="search bank base"
  [buffer]="buffer search bank ui base"
  [io]="io buffer search bank ui base"
  [browse]="browse io buffer search bank ui base"
  [select]="select browse io buffer search bank ui base"
  [app]="app select browse io buffer search bank ui base"
)
internal='bank/record_access.h|bank/int32_records.h'

status=0
report() {
  echo "$1: $2" >&2
  status=1
}

while IFS= read -r -d '' file; do
  layer=${file#src/}
  layer=${layer%%/*}
  [ -n "${allowed[$layer]+set}" ] || continue
  while IFS= read -r line; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*"/\1/p' <<<"$line")
    [ -n "$target" ] || continue
    header=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(.*\)"/\1/p' <<<"$line")
    if [ -z "${allowed[$target]+set}" ]; then
      report "$file" "includes \"$header\" from outside the sources' layers"
    elif ! grep -qw "$target" <<<"${allowed[$layer]}"; then
      report "$file" "includes \"$header\": layer $layer may not include from $target"
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null)

# The record access of the storage layer: only src/bank, the bank builder and the storage
# layer's own tests and test support read bank records.
while IFS= read -r hit; do
  file=${hit%%:*}
  case "$file" in
    src/bank/*|tools/mkbank/*|tests/bank/*|tests/support/*|tests/tools/*|tests/layers/*) ;;
    *) report "$file" "includes the storage layer's record access (${hit#*:})" ;;
  esac
done < <(grep -rEn "#[[:space:]]*include[[:space:]]*\"($internal)\"" src tools tests bench \
           --include='*.h' --include='*.cpp' 2>/dev/null | sed 's/:[0-9]*:/:/')

exit $status
