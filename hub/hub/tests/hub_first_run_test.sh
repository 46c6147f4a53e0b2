#!/bin/sh
# OrlenHub's first start on a fresh program folder (the sample plug-in, no Setup.orl), under a
# display of its own, typed as a user would:  hub_first_run_test.sh HUB PLUGIN STATION PROFILE
# The wizard adds merchant account M1 and workstation 127.0.0.2 and the port; after Finish both
# are in Setup.orl, the transactions folder is there, the station logs on and gets its OPTIONS
# and its PING's echo, the Workstations window lists it and the batch list window opens.
set -u
hub=$(realpath "$1") plugin=$(realpath "$2") station=$(realpath "$3") profile=$(realpath "$4")
root=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAILED: $*"; echo "--- hub"; cat "$root/hub.err" "$root/hub.out" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0
export ZOV_REGISTRY_ROOT="$root/registry" ZOV_STATUS_TRACE="$root/trace"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$root/run" && cp "$plugin" "$root/run/"
ln "$hub" "$root/run/OrlenHub" 2>/dev/null || cp "$hub" "$root/run/OrlenHub"
"$profile" --hub Sockets WellKnowPort "$port" || fail "profile"
cd "$root/run"
./OrlenHub > "$root/hub.out" 2> "$root/hub.err" &
pid=$!
key() { xdotool key --delay 60 "$@"; }
# The newest window of the program without a name (the sheets of new entries have none).
top() { xdotool search --sync --name "$1" | tail -1; }
focus() { xdotool windowfocus --sync "$1"; }
unnamed() {
  for i in $(seq 100); do
    for w in $(xdotool search --onlyvisible --class OrlenHub); do
      [ -z "$(xdotool getwindowname "$w")" ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

setup=$(top '^Setup$')
focus "$setup"
key alt+n                      # Communications
key space                      # Merchants: Add Merchant Account
sheet=$(unnamed) || fail "no merchant sheet"
focus "$sheet"
xdotool type --delay 40 M1
key alt+n alt+n alt+n alt+n alt+n
focus "$setup"
key alt+n                      # Network/Workstations: the port, then Add Workstations
key Tab ctrl+a
xdotool type --delay 40 "$port"
key shift+Tab space
identify=$(top '^Identify Workstation$')
focus "$identify"
xdotool type --delay 40 127.0.0.2
key Return
sheet=$(unnamed) || fail "no workstation sheet"
focus "$sheet"
key alt+n alt+n alt+n alt+n
focus "$setup"
key alt+n alt+n alt+n          # Passwords, Admin, Finish
# Finish has written the setup once the sheet has gone.
for i in $(seq 100); do
  xdotool search --name '^Setup$' > /dev/null 2>&1 || break
  sleep 0.1
done
grep -aq 'M1' Setup.orl || fail "M1 is not in Setup.orl"
[ -d Transact ] || fail "no transactions folder"

"$station" --from 127.0.0.2 --port "$port" --wait 2000 'KifaIA000000\tLOGON\tWS\x1e' \
  'KifaIA000000\tPING\x1e' > "$root/station.out" 2>&1
grep -q 'OPTIONS' "$root/station.out" || fail "no OPTIONS: $(cat "$root/station.out")"
grep -q 'PING' "$root/station.out" || fail "no echo: $(cat "$root/station.out")"

main=$(top '^Orlenta\*Hub$')
# A line the windows traced, waited for up to ten seconds.
traced() {
  for i in $(seq 100); do
    grep -q "$1" "$root/trace" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
focus "$main"
key F10 Right Down Down Down Down Down Return
traced '^\[WorkStations\] .*127\.0\.0\.2 | M1' ||
  fail "the Workstations window does not list it: $(cat "$root/trace" 2>/dev/null)"
# View / Batches opens the batch list window over the new transactions folder.
focus "$main"
key F10 Right Down Down Down Down Down Down Return
traced '^\[Batch List\] Total: 0   Shown: 0' ||
  fail "no batch list window: $(cat "$root/trace" 2>/dev/null)"
kill -TERM $pid
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "exit $status after SIGTERM"
echo "hub first run passed"
