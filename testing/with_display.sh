#!/bin/sh
# Runs a command under a virtual display of its own: with_display.sh command [argument...].
# Xvfb takes the first free display number itself, atomically, and tells it once it listens, so
# test programs started at once never pick the same number as `xvfb-run -a` can. It never resets
# when its last client leaves: a window test's probe (xwininfo) that comes and goes before the
# program connects would otherwise have the program meet a server in the middle of its reset.
set -eu
dir=$(mktemp -d)
xvfb=
stop() {
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
display=
read -r display <"$dir/display" || true
[ -n "$display" ] || { echo "Xvfb did not start:"; cat "$dir/log"; exit 1; } >&2
export DISPLAY=":$display"
"$@"
