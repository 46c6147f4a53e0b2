#!/bin/sh
# OrlenClient against orlen-hubpeer, both as processes, under a display of their own:
#   client_session_test.sh CLIENT PLUGIN HUBPEER PROFILE
# 1. logon, batch header download, Ctrl+O refused without BATCHESOK, LOGOFF at SIGTERM, exit 0;
# 2. no hub: string 32000, its default Abort ends the start-up with 1;
# 3. no plug-in: string 711, exit 1.
set -u
. "$(dirname "$0")/../../../testing/find_window.sh"
client=$1 plugin=$2 peer=$3 profile=$4
root=$(mktemp -d)
trap 'kill $peerpid 2>/dev/null; rm -rf "$root"' EXIT
peerpid=
fail() { echo "FAILED: $*"; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0

# A program folder of the client's own, the profile pointing at the peer.
layout() {
  rm -rf "$root/run" && mkdir -p "$root/run" && cp "$client" "$root/run/OrlenClient"
  [ -z "$1" ] || cp "$plugin" "$root/run/"
  export ZOV_REGISTRY_ROOT="$root/registry"
  rm -rf "$ZOV_REGISTRY_ROOT"
  "$profile" NetworkID port "$2" NetworkID IPAddr 127.0.0.1 || fail "profile"
}

cat > "$root/rules" <<'RULES'
on KifaIA000000\tLOGON
  send KifaIA000000\tOPTIONS\tTRANSOK\t\x1e
  send KifaRA000000\tLOGON\t\x1e\x1e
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

# 1. A first start: the wizard comes first; its cancellation by the stop request still logs on.
layout plugin "$port"
cd "$root/run"
./OrlenClient 2> "$root/client.err" &
pid=$!
waitfor() { for i in $(seq 300); do grep -q "$1" "$2" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
# The wizard: Escape on it (there is no window manager: the focus is set by hand).
sheet=$(find_window --name '^Setup$')
xdotool windowfocus --sync "$sheet" key Escape
waitfor '^2 < KifaID002031\\t0\\t1\\t\\x1e$' "$root/peer.log" || fail "no header download on connection 2"
grep -qx '1 < KifaIA000000\\tLOGON\\t\\x1e' "$root/peer.log" || fail "connection 1 carried no logon"
frame=$(find_window --name 'Orlenta\*Client')
xdotool windowfocus --sync "$frame" key ctrl+o
waitfor 'You are not allowed to see batch lists' "$root/client.err" || fail "Ctrl+O was not refused"
kill -TERM $pid
wait $pid
status=$?
[ $status = 0 ] || fail "exit $status after SIGTERM"
grep -qx '1 < KifaIA000000\\tLOGOFF\\x1e' "$root/peer.log" || fail "no LOGOFF"
kill $peerpid; wait $peerpid 2>/dev/null; peerpid=

# 2. No hub: the port refuses.
layout plugin "$port"
cd "$root/run" && touch Setup.orl
./OrlenClient 2> "$root/client.err"
status=$?
[ $status = 1 ] || fail "no hub: exit $status"
grep -q 'Unable to connect with Orlenta \*Hub.  Insure the hub is running, all network hardware is in place, and the correct network identifiers have been set up.' "$root/client.err" || fail "no hub: no 32000"

# 3. No plug-in.
layout "" "$port"
cd "$root/run"
./OrlenClient 2> "$root/client.err"
status=$?
[ $status = 1 ] || fail "no plug-in: exit $status"
grep -q 'Your network plugin is missing or damaged.' "$root/client.err" || fail "no plug-in: no 711"
echo "client session runs passed"
