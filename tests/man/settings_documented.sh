#!/bin/sh
# Every environment setting the programs read is described in a manual page: each name given to
# getenv() in src/ and tools/, and each "VELMORANDET_..." name there, must stand as a bold
# entry (".B NAME") in one of the pages of man/.
# Usage: settings_documented.sh SOURCE_DIR
source_dir="$1"
cd "$source_dir" || exit 1
names=$( (grep -rhoE 'getenv\("[A-Za-z_][A-Za-z0-9_]*"\)' src tools | sed -E 's/getenv\("(.*)"\)/\1/'
          grep -rhoE '"VELMORANDET_[A-Z0-9_]+"' src tools | tr -d '"') | sort -u)
[ -n "$names" ] || { echo "FAILED: no settings found in $source_dir/src and tools"; exit 1; }
missing=""
for name in $names; do
  if ! grep -qx "\.B $name" man/*.1; then
    missing="$missing $name"
  fi
done
if [ -n "$missing" ]; then
  echo "FAILED: settings read by the programs but described in no manual page (.B NAME):$missing"
  for name in $missing; do grep -rln "$name" src tools | sed "s/^/  $name: /"; done
  exit 1
fi
echo "PASSED: every setting is described:" $names
