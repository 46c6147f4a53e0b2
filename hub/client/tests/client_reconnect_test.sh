#!/bin/sh
# OrlenClient against a hub that ends every session right after its logon, both as processes,
# under a display of their own: each lost session is followed by one new logon, each run after
# the last one's close has returned; 600 sessions later the program still runs and ends as asked.
#   client_reconnect_test.sh CLIENT PLUGIN HUBPEER PROFILE
set -u
client=$1 plugin=$2 peer=$3 profile=$4
root=$(mktemp -d)
peerpid= pid=
trap 'kill $pid $peerpid 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAILED: $*"; echo "--- client"; tail -n 20 "$root/client.err" 2>/dev/null; echo "--- peer"; tail -n 20 "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0
cat > "$root/rules" <<'RULES'
on KifaIA000000\tLOGON
  send KifaIA000000\tOPTIONS\tTRANSOK\t\x1e
  send KifaRA000000\tLOGON\t\x1e\x1e
  close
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
mkdir -p "$root/run" && cp "$client" "$root/run/OrlenClient" && cp "$plugin" "$root/run/"
export ZOV_REGISTRY_ROOT="$root/registry"
"$profile" NetworkID port "$port" NetworkID IPAddr 127.0.0.1 || fail "profile"
cd "$root/run" && touch Setup.orl
./OrlenClient 2> "$root/client.err" &
pid=$!
logons() { grep -c '< KifaIA000000\\tLOGON\\t\\x1e$' "$root/peer.log"; }
reached() {
  for i in $(seq 600); do
    [ "$(logons)" -ge "$1" ] && return 0
    kill -0 $pid 2>/dev/null || fail "the program ended after $(logons) sessions"
    sleep 0.1
  done
  fail "only $(logons) sessions"
}
reached 600

kill -0 $pid 2>/dev/null || fail "the program ended"
grep -q 'Orlenta\*Hub has just shut down.' "$root/client.err" || fail "the lost session was not told"
kill -TERM $pid
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "exit $status after SIGTERM"
echo "$(logons) sessions; client reconnect runs passed"
