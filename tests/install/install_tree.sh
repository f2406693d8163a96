#!/bin/sh
# Installs a build tree into a temporary DESTDIR under the prefix /usr and checks what lands there:
# every program (and nothing else) in bin/, each telling its version and with its manual page; the
# demo bank, read-only, the one the installed browser looks for; the README and the licence.
# Usage: install_tree.sh BUILD_DIR VERSION PROGRAM...
# Exits 77 (skipped) where the tree cannot be installed (a program or the demo bank not built).
build="$1"
version="$2"
shift 2
for program in "$@"; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "SKIPPED: $program is not built in $build"
    exit 77
  fi
done
if [ ! -f "$build/share/velmorandet/VIZAZERI/joudic.ban" ]; then
  echo "SKIPPED: the demo bank is not built in $build"
  exit 77
fi

dest=$(mktemp -d) || exit 1
trap 'rm -rf "$dest"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# The names in directory $1, one a line, sorted.
names() { (cd "$1" 2>/dev/null && ls -A | LC_ALL=C sort); }
sorted() { printf '%s\n' "$@" | LC_ALL=C sort; }

if ! log=$(DESTDIR="$dest" cmake --install "$build" --prefix /usr 2>&1); then
  echo "FAILED: cmake --install:"
  echo "$log"
  exit 1
fi
usr="$dest/usr"

[ "$(names "$dest")" = "usr" ] || fail "DESTDIR holds more than usr/: $(names "$dest")"
[ "$(names "$usr")" = "$(sorted bin share)" ] || fail "usr/ holds $(names "$usr")"
[ "$(names "$usr/share")" = "$(sorted doc man velmorandet)" ] ||
  fail "usr/share/ holds $(names "$usr/share")"
[ "$(names "$usr/bin")" = "$(sorted "$@")" ] || fail "usr/bin/ holds $(names "$usr/bin"), not $*"

for program in "$@"; do
  answer=$("$usr/bin/$program" --version 2>&1)
  [ "$answer" = "$program $version" ] || fail "$program --version said \"$answer\""
  page="$usr/share/man/man1/$program.1"
  if [ ! -f "$page" ]; then
    fail "no manual page $program.1"
  elif ! head -n 1 "$page" | grep -q "\"Velmorandet $version\""; then
    fail "$program.1 does not name version $version: $(head -n 1 "$page")"
  fi
done
[ "$(names "$usr/share/man/man1")" = "$(names "$build/man")" ] ||
  fail "installed manual pages $(names "$usr/share/man/man1") differ from $(names "$build/man")"
[ "$(names "$usr/share/doc/velmorandet")" = "$(sorted LICENSE README.md)" ] ||
  fail "usr/share/doc/velmorandet/ holds $(names "$usr/share/doc/velmorandet")"

bank="$usr/share/velmorandet/VIZAZERI"
if ! diff -r "$build/share/velmorandet/VIZAZERI" "$bank" >/dev/null; then
  fail "the installed demo bank differs from the built one"
fi
writable=$(find "$bank" -type f -perm /222)
[ -z "$writable" ] || fail "bank files that may be written: $writable"
unreadable=$(find "$bank" -type f ! -perm -444)
[ -z "$unreadable" ] || fail "bank files that not everybody may read: $unreadable"

# The installed browser looks for the installed demo bank, after ./VIZAZERI/ and ~/VIZAZERI/.
places=$(env -u VELMORANDET_BANK HOME=/nonexistent "$usr/bin/velmorandet" --help)
echo "$places" | grep -qx "  $bank/" || fail "velmorandet --help does not name $bank/: $places"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "PASSED: $# programs, their manual pages, the demo bank, README and LICENSE installed"
