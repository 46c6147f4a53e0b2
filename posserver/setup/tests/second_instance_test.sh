#!/bin/sh
# A second setup while one runs, for install and for removal: the first waits on its first page;
# the second, unattended and then with its box answered as a person would, shows "An instance of
# this program is already running..." and ends with status 1, and the first runs on.
# Usage: second_instance_test.sh SETUP (started under testing/with_display.sh)
set -u
setup=$1
. "$(dirname "$0")/../../../testing/find_window.sh"
root=$(mktemp -d)
pid=
stop() {
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  rm -rf "$root"
}
trap stop EXIT
mkdir -p "$root/windows" "$root/system" "$root/programs" "$root/registry" "$root/run"
chmod 700 "$root/run"
export ZOV_WINDOWS_DIR="$root/windows" ZOV_SYSTEM_DIR="$root/system" \
  ZOV_PROGRAMS_DIR="$root/programs" ZOV_REGISTRY_ROOT="$root/registry" XDG_RUNTIME_DIR="$root/run"
# A sanitizer's report must not pass for the status the message ends with.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=99"
message='An instance of this program is already running. Please rerun this program after the existing instance exits'
fail() {
  echo "FAILED: $1"
  exit 1
}
# second MODE-OPTION ANSWER: runs the second setup; ANSWER "box" presses Return on its box.
second() {
  if [ "$2" = box ]; then
    "$setup" $1 >"$root/second.out" 2>&1 &
    second_pid=$!
    box=$(pid=$second_pid find_window --all --onlyvisible --pid "$second_pid" --name '^$') ||
      fail "no box from the second setup $1: $(cat "$root/second.out")"
    xdotool windowfocus --sync "$box" key Return
    wait "$second_pid"
    status=$?
  else
    "$setup" -B $1 >"$root/second.out" 2>&1
    status=$?
    grep -qxF "setup: $message" "$root/second.out" || fail "setup -B $1 said: $(cat "$root/second.out")"
  fi
  [ "$status" -eq 1 ] || fail "second setup $1 ($2): status $status: $(cat "$root/second.out")"
  grep -q 'Sanitizer\|Segmentation' "$root/second.out" && fail "second setup $1: $(cat "$root/second.out")"
  kill -0 "$pid" 2>/dev/null || fail "the first setup ended"
}
for mode in "" -U; do
  page=Welcome
  [ "$mode" = -U ] && page='Removing mTIL Merchant Software'
  "$setup" $mode >"$root/first.out" 2>&1 &
  pid=$!
  find_window --all --onlyvisible --pid "$pid" --name "^$page\$" >/dev/null ||
    fail "no page $page: $(cat "$root/first.out")"
  second "$mode" batch
  second "$mode" box
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=
done
echo "second instance: ok"
