#!/bin/sh
# OrlenClient's DDE service, asked by orlen-dde while the client is logged on to orlen-hubpeer,
# all as processes, under a display of their own:
#   client_dde_test.sh CLIENT PLUGIN HUBPEER PROFILE ORLEN_DDE
# 1. the System items, topics in any case, unknown items, formats and topics, GetBatches;
# 2. the connect: the code page and flags of the context, and a peer of another user.
set -u
client=$1 plugin=$2 peer=$3 profile=$4 dde=$5
root=$(mktemp -d)
# The name folder is one other users may enter: their connect is refused by the peer check.
names=$(mktemp -d) && chmod 0755 "$names"
trap 'kill $peerpid 2>/dev/null; kill $pid 2>/dev/null; rm -rf "$root" "$names"' EXIT
peerpid= pid=
fail() { echo "FAILED: $*"; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_DDE_DIR="$names"

cat > "$root/rules" <<'RULES'
on KifaIA000000\tLOGON
  send KifaIA000000\tOPTIONS\tTRANSOK\t\x1e
  send KifaRA000000\tLOGON\t\x1e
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
waitfor() { for i in $(seq 300); do grep -q "$1" "$2" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
waitfor '^1 < KifaIA000000\\tLOGON' "$root/peer.log" || fail "no logon"
for i in $(seq 100); do [ -S "$names/orlenta" ] && break; sleep 0.1; done

# ask EXPECTED ARGS...: orlen-dde's output, line ends shown as $.
ask() {
  want=$1; shift
  got=$("$dde" "$@" | sed -n 'l')
  [ "$got" = "$want" ] || fail "orlen-dde $*: got '$got', want '$want'"
}
ask 'Ready$' Orlenta System Status
ask 'TEXT$' Orlenta System Formats
ask 'Topics\tSysItems\tStatus\tFormats\tHelp$' Orlenta System SysItems
ask 'System\tGetBatches\tGetBatch\t\tAuthorizeTransaction\t$' Orlenta System Topics
ask 'Ready$' orlenta system status
ask 'no data$' Orlenta System Nonsense
ask 'no data$' --format 13 Orlenta System Status
ask 'no data$' Orlenta Nonsense Status
ask '$' Orlenta GetBatches 'KifaIB002031\t1\x1e'
"$dde" Orlenta System Help | grep -q "^AuthorizeTransaction: Authorize a transaction." || fail "Help"

# 2. Contexts, any topic name, and the peer check.
ask 'refused$' Orlenta System Status 1252
ask 'refused$' Orlenta System Status 1004 1 0
ask 'Ready$' Orlenta System Status 1004 0 0
ask 'no data$' Orlenta 'Any Topic At All' Status 1004 0 0
got=$(runuser -u nobody -- "$dde" Orlenta System Status)
[ "$got" = refused ] || fail "a peer of another user: '$got'"

kill -TERM $pid
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "exit $status after SIGTERM"
echo "client dde runs passed"
