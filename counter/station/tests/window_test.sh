#!/bin/sh
# The station as a user starts it: from another folder, on a copy of the sample installation,
# under a virtual display; it must open its window on the real engine, keep to one instance,
# and on SIGTERM close as its close box does (settings saved, exit 0).
# Arguments: the program, the engine's sample installation, the resource library.
# Started under testing/with_display.sh, which gives it a display of its own.
set -eu
program=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/install" "$work/elsewhere" "$work/registry" "$work/run"
cp "$sample"/* "$work/install/"
export ZOV_BOXES=stderr ZOV_REGISTRY_ROOT="$work/registry" XDG_RUNTIME_DIR="$work/run"
export ASAN_OPTIONS=detect_leaks=0

cat > "$work/session.sh" <<'SESSION'
set -u
cd "$WORK/elsewhere"
"$PROGRAM" -E "$WORK/install" 2> "$WORK/stderr" &
pid=$!
found=
for _ in $(seq 1 600); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"VANDRELL"'; then found=1; break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
[ -n "$found" ] || { echo "no window titled VANDRELL"; cat "$WORK/stderr"; kill $pid 2>/dev/null; exit 1; }
# A second start raises the first and ends at once with status 0.
"$PROGRAM" -E "$WORK/install" || { echo "second instance: status $?"; exit 1; }
kill -0 $pid || { echo "the first instance ended"; exit 1; }
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; cat "$WORK/stderr"; exit 1; }
SESSION
WORK=$work PROGRAM=$program sh "$work/session.sh"

# Closing saved the settings into the profile.
python3 - "$work/registry/current-user.db" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute(
    "SELECT data FROM value_entry WHERE key = 'Software\\ZOVWIN20\\ZOVGUI32\\Station'"
    " AND name = 'MultiUser'").fetchall()
sys.exit(0 if rows == [("OFF",)] else "profile not saved: %r" % rows)
PY
echo "window test passed"
