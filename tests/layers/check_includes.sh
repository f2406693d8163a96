#!/usr/bin/env bash
# What the include roots of the build cannot see, checked over the sources of src/, tools/,
# fuzz/ and bench/ (quoted and angled includes alike):
# - no include climbs out of its folder ("../"), which would pass by the layers' include roots
#   (the layers themselves are kept by the compiler: a layer sees only the headers of the layers
#   it links, see cmake/layers.cmake);
# - the storage layer's record access and mappings stay inside src/bank: only the bank reads bank
#   bytes (its own tests and the shared test support may look at them too).
#
# Usage: check_includes.sh ROOT   (exit 0 when every include keeps the rules, 1 otherwise)
set -u
root=${1:?usage: check_includes.sh ROOT}
cd "$root" || exit 2

internal='bank/record_access\.h|bank/int32_records\.h|bank/mapped_file\.h|bank/file_bytes\.h'
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'

status=0
report() {
  echo "$1: $2" >&2
  status=1
}

while IFS= read -r hit; do
  file=${hit%%:*}
  case "$file" in tests/layers/*) continue ;; esac  # the check's own wrong examples
  report "$file" "includes through a parent folder (${hit#*:})"
done < <(grep -rEn "${include}[^\">]*\.\./" src tools fuzz bench tests \
           --include='*.h' --include='*.cpp' 2>/dev/null | sed 's/:[0-9]*:/:/')

while IFS= read -r hit; do
  file=${hit%%:*}
  case "$file" in
    src/bank/*|tests/bank/*|tests/support/*|tests/tools/*|tests/base/*|tests/layers/*) ;;
    *) report "$file" "includes the storage layer's record access (${hit#*:})" ;;
  esac
done < <(grep -rEn "${include}($internal)[\">]" src tools fuzz bench tests \
           --include='*.h' --include='*.cpp' 2>/dev/null | sed 's/:[0-9]*:/:/')

exit $status
