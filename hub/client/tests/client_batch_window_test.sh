#!/bin/sh
# OrlenClient's batch window against orlen-hubpeer, both as processes, under a display of their
# own:  client_batch_window_test.sh CLIENT PLUGIN HUBPEER PROFILE
# After the start, File > Show Transactions (Alt+F, T) opens the batch window of the batch the
# hub gave; F5 in it downloads the batch again on a new connection, header and transactions, and
# the window then shows the hub's new batch number.
set -u
. "$(dirname "$0")/../../../testing/find_window.sh"
client=$1 plugin=$2 peer=$3 profile=$4
root=$(mktemp -d)
trap 'kill $peerpid 2>/dev/null; kill $pid 2>/dev/null; rm -rf "$root"' EXIT
peerpid= pid=
fail() { echo "FAILED: $*"; echo "--- trace"; cat "$root/trace" 2>/dev/null; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_STATUS_TRACE="$root/trace"

# The first download gives batch 12 without items, the refresh batch 13 with one sale.
cat > "$root/rules" <<'RULES'
on KifaIA000000\tLOGON
  send KifaIA000000\tOPTIONS\tTRANSOK\t\x1e
  send KifaRA000000\tLOGON\t\x1e
on KifaID002031\t0\t1\t
  send KifaRD002031\tBNUM=12\tBNAM=Front~12.TRX\tBSTA=1\tBCIT=0\tBCAM=0.00\t\x1e
on KifaID002031\t0\t1\t
  send KifaRD002031\tBNUM=12\tBNAM=Front~12.TRX\tBSTA=1\tBCIT=0\tBCAM=0.00\t\x1e
on KifaID002011\t1\t
  send KifaRD002011\tEOF\x1e
on KifaID002031\t0\t1\t
  send KifaRD002031\tBNUM=13\tBNAM=Front~13.TRX\tBSTA=1\tBCIT=1\tBCAM=2.50\t\x1e
on KifaID002011\t1\t
  send KifaRD002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1229\tAMNT=2.50\tSEQN=1\tSTAT=1\tAUTH=123456\t\x1e
  send KifaRD002011\tEOF\x1e
RULES
"$peer" "$root/rules" > "$root/peer.log" 2>&1 &
peerpid=$!
port=
for i in $(seq 100); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$root/peer.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the peer gave no port"

mkdir -p "$root/run" && cp "$plugin" "$root/run/"
ln "$client" "$root/run/OrlenClient" 2>/dev/null || cp "$client" "$root/run/OrlenClient"
export ZOV_REGISTRY_ROOT="$root/registry"
"$profile" NetworkID port "$port" NetworkID IPAddr 127.0.0.1 || fail "profile"
cd "$root/run" && touch Setup.orl
./OrlenClient -nologo 2> "$root/client.err" &
pid=$!
waitfor() { for i in $(seq 300); do grep -qs "$1" "$2" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
# The start's download ends with a second header; the refresh's rules are only used after it.
for i in $(seq 300); do [ "$(grep -c '^2 > KifaRD002031' "$root/peer.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c '^2 > KifaRD002031' "$root/peer.log")" -ge 2 ] || fail "no batch download at the start"
frame=$(find_window --name 'Orlenta\*Client')
[ -n "$frame" ] || fail "no main window"
# The open menu is a window of the client's own; once it is gone again the command has run.
windows() { xdotool search --onlyvisible --pid $pid | wc -l; }
shown=$(windows)
xdotool windowfocus --sync "$frame" key alt+f
for i in $(seq 100); do [ "$(windows)" -gt "$shown" ] && break; sleep 0.1; done
[ "$(windows)" -gt "$shown" ] || fail "the File menu did not open"
xdotool key t
# The batch window traces its title and item count each time it is drawn.
waitfor '^\[Batch 12\] Items: 0 Shown: 0$' "$root/trace" || fail "no batch window after Show Transactions"
xdotool windowfocus --sync "$frame" key F5
waitfor '^3 < KifaID002011\\t1\\t5\\t\\x1e$' "$root/peer.log" || fail "F5 made no download on a new connection"
waitfor '^\[Batch 13\] Items: 1 Shown: 1$' "$root/trace" || fail "the batch window did not show the refreshed batch"
grep -q '^3 < KifaID002031\\t0\\t1\\t\\x1e$' "$root/peer.log" || fail "the refresh asked for no header"
kill -TERM $pid
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "exit $status after SIGTERM"
echo "client batch window runs passed"
