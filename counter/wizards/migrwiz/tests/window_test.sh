#!/bin/sh
# MIGRWIZ under a virtual display: on a folder that is no installation it says so and ends; on
# an installation its wizard window opens.
# Arguments: the program.
# Started under testing/with_display.sh, which gives it a display of its own.
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lone" "$work/install"
: > "$work/lone/vandrell.dll"
: > "$work/install/ZOVGUI32"
printf '2.1\r\n' > "$work/install/vr.txm"
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0

cat > "$work/session.sh" <<'SESSION'
set -u
"$PROGRAM" "$WORK/lone" 2> "$WORK/lone.err" || true
grep -q '"MIGRWIZ" must be located' "$WORK/lone.err" || { echo "no message 114"; cat "$WORK/lone.err"; exit 1; }
"$PROGRAM" "$WORK/install" 2> "$WORK/stderr" &
pid=$!
found=
for _ in $(seq 1 600); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"VANDRELL Upgrade Wizard"'; then found=1; break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ -n "$found" ] || { echo "no wizard window"; cat "$WORK/stderr"; exit 1; }
SESSION
WORK=$work PROGRAM=$program sh "$work/session.sh"
echo "window test passed"
