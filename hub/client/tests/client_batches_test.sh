#!/bin/sh
# OrlenClient's batch list against orlen-hubpeer with 12 batches, both as processes, under a
# display of their own:
#   client_batches_test.sh CLIENT PLUGIN HUBPEER PROFILE
# Show Batches asks for the batches five at a time on one connection; a refused item counts
# towards its page; showing the list again makes no new connection.
set -u
. "$(dirname "$0")/../../../testing/find_window.sh"
client=$1 plugin=$2 peer=$3 profile=$4
root=$(mktemp -d)
trap 'kill $peerpid 2>/dev/null; kill $pid 2>/dev/null; rm -rf "$root"' EXIT
peerpid= pid=
fail() { echo "FAILED: $*"; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0

batch() { echo "  send KifaRD002031\\tBNUM=$1\\tBNAM=B$1\\tBSTA=1\\tBCIT=0\\tBCAM=0.00\\t\\x1e"; }
{
  echo 'on KifaIA000000\tLOGON'
  echo '  send KifaIA000000\tOPTIONS\tBATCHESOK\tTRANSOK\t\x1e'
  echo '  send KifaRA000000\tLOGON\t\x1e'
  echo 'on KifaID002031\t1\t5\t'
  for n in 1 2 3 4; do batch $n; done
  echo '  send KifaRD002031\tNOTAUTH\t\x1e'
  echo 'on KifaID002031\t6\t5\t'
  for n in 5 6 7 8 9; do batch $n; done
  echo 'on KifaID002031\t11\t5\t'
  for n in 10 11; do batch $n; done
  echo '  send KifaRD002031\tEOF\x1e'
} > "$root/rules"
"$peer" "$root/rules" > "$root/peer.log" 2>&1 &
peerpid=$!
port=
for i in $(seq 100); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$root/peer.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the peer gave no port"

mkdir -p "$root/run" && cp "$client" "$plugin" "$root/run/"
export ZOV_REGISTRY_ROOT="$root/registry"
"$profile" NetworkID port "$port" NetworkID IPAddr 127.0.0.1 || fail "profile"
cd "$root/run" && touch Setup.orl
./OrlenClient 2> "$root/client.err" &
pid=$!
waitfor() { for i in $(seq 300); do grep -q "$1" "$2" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
waitfor '^2 < KifaID002031\\t0\\t1\\t\\x1e$' "$root/peer.log" || fail "no header download"
frame=$(find_window --name 'Orlenta\*Client')
# Open Batch without a batch list shows the list.
xdotool windowfocus --sync "$frame" key ctrl+o
waitfor '^3 < KifaID002031\\t11\\t5\\t\\x1e$' "$root/peer.log" || fail "the third page was not asked for on connection 3"
for page in '1\\t5' '6\\t5'; do
  grep -qx "3 < KifaID002031\\\\t$page\\\\t\\\\x1e" "$root/peer.log" || fail "page $page not on connection 3"
done
before=$(grep -c '^[0-9]* < ' "$root/peer.log")
# Show Batches again, from the menu: the list is brought forward, nothing more is asked.
# The open menu is a window of the client's own; once it is gone again the command has run.
windows() { xdotool search --onlyvisible --pid $pid | wc -l; }
shown=$(windows)
xdotool windowfocus --sync "$frame" key alt+f
for i in $(seq 100); do [ "$(windows)" -gt "$shown" ] && break; sleep 0.1; done
[ "$(windows)" -gt "$shown" ] || fail "the File menu did not open"
xdotool key b
for i in $(seq 100); do [ "$(windows)" -eq "$shown" ] && break; sleep 0.1; done
[ "$(windows)" -eq "$shown" ] || fail "the File menu stayed open"
grep -q '^4 ' "$root/peer.log" && fail "a second Show Batches connected again"
[ "$(grep -c '^[0-9]* < ' "$root/peer.log")" = "$before" ] || fail "a second Show Batches sent a request"
kill -TERM $pid
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "exit $status after SIGTERM"
echo "client batches runs passed"
