#!/bin/sh
# ZQSETUP as the station starts it on a missing set file, under a virtual display: the wizard
# opens, a second start on the same set file brings it forward and ends with status 224, and a
# stop request cancels the wizard, which leaves no set file behind (status 0). On an existing set
# file the editor opens and closes on a stop request.
# Arguments: the program, its data folder, an existing set file.
# Started under testing/with_display.sh, which gives it a display of its own.
set -eu
program=$1 data=$2 existing=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/install" "$work/run"
cp "$data"/* "$work/install/"
export ZOV_BOXES=stderr XDG_RUNTIME_DIR="$work/run" ASAN_OPTIONS=detect_leaks=0
export ZOV_REGISTRY_ROOT="$work/registry" EXISTING="$existing"

cat > "$work/session.sh" <<'SESSION'
set -u
cd "$WORK/install"
"$PROGRAM" 2> "$WORK/stderr" &
pid=$!
found=
for _ in $(seq 1 600); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"VANDRELL Setup Wizard"'; then found=1; break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
[ -n "$found" ] || { echo "no wizard window"; cat "$WORK/stderr"; kill $pid 2>/dev/null; exit 1; }
[ -n "${SHOT:-}" ] && import -window root "$SHOT" 2>/dev/null || true
status=0
"$PROGRAM" vandrell.set 2>/dev/null || status=$?
[ $status -eq 224 ] || { echo "second instance: status $status"; exit 1; }
kill -0 $pid || { echo "the first instance ended"; exit 1; }
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; cat "$WORK/stderr"; exit 1; }
[ ! -e VANDRELL.SET ] || { echo "the unsaved set file was left"; exit 1; }

cp "$EXISTING" SHOP.SET
"$PROGRAM" SHOP.SET 2> "$WORK/stderr" &
pid=$!
found=
for _ in $(seq 1 600); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"VANDRELL Setup"'; then found=1; break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
[ -n "$found" ] || { echo "no editor window"; cat "$WORK/stderr"; kill $pid 2>/dev/null; exit 1; }
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { echo "editor exit status $status"; cat "$WORK/stderr"; exit 1; }
SESSION
WORK=$work PROGRAM=$program SHOT=${SHOT:-} EXISTING=$existing sh "$work/session.sh"
echo "window test passed"
