#!/bin/sh
# OrlenClient's program password against orlen-hubpeer, as processes, under a display of their
# own:  client_password_test.sh CLIENT PLUGIN HUBPEER PROFILE
# 1. set as "abc": "abd" and "" give "Invalid password." and the dialog stays; "aBc" starts;
# 2. Cancel ends the start-up with 1 before any connection;
# 3. "password" shows no dialog.
set -u
. "$(dirname "$0")/../../../testing/find_window.sh"
client=$1 plugin=$2 peer=$3 profile=$4
root=$(mktemp -d)
trap 'kill $peerpid 2>/dev/null; kill $pid 2>/dev/null; rm -rf "$root"' EXIT
peerpid= pid=
fail() { echo "FAILED: $*"; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0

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
# The stored form of "abc", made by an independent PBKDF2.
stored=$(python3 -c '
import hashlib, os
salt = os.urandom(16)
print("pbkdf2-sha256$1000$" + salt.hex() + "$" + hashlib.pbkdf2_hmac("sha256", b"ABC", salt, 1000).hex())')
"$profile" NetworkID port "$port" NetworkID IPAddr 127.0.0.1 init data3 "$stored" || fail "profile"
cd "$root/run" && touch Setup.orl
waitfor() { for i in $(seq 300); do grep -q "$1" "$2" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
boxes() { grep -c 'Invalid password\.' "$root/client.err"; }
# The dialog is the only window before the main frame; typing goes to its field.
attempt() {
  dialog=$(find_window --name '^Orlenta$')
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a BackSpace
  [ -z "$1" ] || xdotool type --delay 30 "$1"
  xdotool key Return
}

# 1.
./OrlenClient -nologo 2> "$root/client.err" &
pid=$!
attempt abd
for i in $(seq 100); do [ "$(boxes)" = 1 ] && break; sleep 0.1; done
[ "$(boxes)" = 1 ] || fail "abd: no Invalid password."
attempt ""
for i in $(seq 100); do [ "$(boxes)" = 2 ] && break; sleep 0.1; done
[ "$(boxes)" = 2 ] || fail "empty: no Invalid password."
grep -q '< KifaIA000000' "$root/peer.log" && fail "logged on before the password"
attempt aBc
waitfor '^1 < KifaIA000000\\tLOGON' "$root/peer.log" || fail "aBc did not start the program"
kill -TERM $pid
wait $pid
pid=

# 2.
connections=$(grep -c '^[0-9]* < ' "$root/peer.log")
./OrlenClient -nologo 2> "$root/client.err" &
pid=$!
dialog=$(find_window --name '^Orlenta$')
xdotool windowfocus --sync "$dialog" key Escape
wait $pid
status=$?
pid=
[ $status = 1 ] || fail "Cancel: exit $status"
[ "$(grep -c '^[0-9]* < ' "$root/peer.log")" = "$connections" ] || fail "Cancel: a connection was made"

# 3.
"$profile" init data3 password || fail "profile"
./OrlenClient -nologo 2> "$root/client.err" &
pid=$!
logons() { grep -c '^[0-9]* < KifaIA000000\\tLOGON\\t' "$root/peer.log"; }
for i in $(seq 300); do [ "$(logons)" = 2 ] && break; sleep 0.1; done
[ "$(logons)" = 2 ] || fail "password: no logon"
kill -TERM $pid
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "exit $status after SIGTERM"
echo "client password runs passed"
