#!/bin/sh
# The Debian package on this machine: builds it from a build tree with CPack, checks the declared
# dependencies, installs it with apt-get, runs `velmorandet --version`, `velmorandet-mkbank
# --help` and the browser (as an unprivileged user, on the installed read-only demo bank) under
# tmux, then removes it with dpkg -r and checks that nothing is left.
# Usage: package_in_dpkg.sh BUILD_DIR VERSION
# Exits 77 (skipped) when not root, without dpkg, apt-get, cpack or tmux, or when a package
# velmorandet is already installed (it is never replaced). Runs of this script on one machine
# wait for each other.
build="$1"
version="$2"
skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-deb apt-get cpack tmux flock; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

exec 9>/tmp/velmorandet-package-test.lock
flock -w 300 9 || skip "another run of this test holds /tmp/velmorandet-package-test.lock"
if dpkg-query -W -f='${Status}' velmorandet 2>/dev/null | grep -q "ok installed"; then
  skip "a package velmorandet is installed on this machine; it is left alone"
fi

program=""
bank=""
. "$(dirname "$0")/tmux_session.sh"
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg -r velmorandet >/dev/null 2>&1; fi
  finish
}
trap cleanup EXIT
failed() {
  echo "FAILED: $*"
  exit 1
}

# The package.
if ! log=$(cd "$build" && cpack -G DEB -B "$work" 2>&1); then
  failed "cpack: $log"
fi
deb="$work/velmorandet_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || failed "no $deb; cpack said: $log"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libncursesw6 libtinfo6 'libicu[0-9]' libxml2 libcrypt1 libstdc++6; do
  echo "$depends" | grep -q "$library" || failed "Depends lacks $library: $depends"
done
if echo "$depends" | grep -q libbibutils; then
  failed "Depends names libbibutils, which no program links: $depends"
fi

# Installed with its dependencies.
installed=yes
if ! log=$(DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" 2>&1); then
  failed "apt-get install: $log"
fi
answer=$(/usr/bin/velmorandet --version) || failed "velmorandet --version failed"
[ "$answer" = "velmorandet $version" ] || failed "velmorandet --version said \"$answer\""
/usr/bin/velmorandet-mkbank --help | grep -q "^usage: velmorandet-mkbank " ||
  failed "velmorandet-mkbank --help gave no usage"
[ -f /usr/share/man/man1/velmorandet.1 ] || failed "no manual page velmorandet.1"

# The browser finds the installed demo bank by itself (no VELMORANDET_BANK, a home without a bank)
# and reads it as a user who may not write it.
as_user=""
if command -v runuser >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
  as_user="runuser -u nobody --"
fi
program="$as_user /usr/bin/velmorandet"
start_session "cd /;"
wait_for "Personal Reference DataBank v1.0" 150 || exit 1
tmux_cmd send-keys -t menu Enter             # SHOW_DICTIONARY
wait_for "Select Dictionary Type" 50 || exit 1
tmux_cmd send-keys -t menu Enter             # Indexes
wait_for "Start dictionary context" 50 || exit 1
tmux_cmd send-keys -t menu Enter             # from the start
tries=50
until screen | grep -Eq "^║ [A-Z][A-Z0-9]{3,8} +[0-9]+ +║"; do
  tries=$((tries - 1))
  [ "$tries" -gt 0 ] || { screen; failed "no index names of the demo bank on the screen"; }
  sleep 0.1
done
tmux_cmd send-keys -t menu Escape
sleep 0.3
tmux_cmd send-keys -t menu Up Enter          # QUIT
tries=100
while [ ! -s "$status_file" ] && [ "$tries" -gt 0 ]; do
  sleep 0.1
  tries=$((tries - 1))
done
[ -s "$status_file" ] || { screen; failed "the browser did not end after QUIT"; }
[ "$(cat "$status_file")" = "0" ] || failed "exit status $(cat "$status_file") after QUIT"

# Removed, with everything it installed.
dpkg -r velmorandet >/dev/null 2>&1 || failed "dpkg -r velmorandet failed"
installed=no
for path in /usr/bin/velmorandet /usr/bin/velmorandet-mkbank /usr/share/velmorandet \
    /usr/share/doc/velmorandet /usr/share/man/man1/velmorandet.1; do
  [ ! -e "$path" ] || failed "$path is left after dpkg -r"
done
echo "PASSED: package built, installed, run${as_user:+ as nobody} on its demo bank, removed"
