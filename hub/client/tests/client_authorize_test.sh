#!/bin/sh
# OrlenClient keys a sale and authorizes it through orlen-hubpeer, both as processes, under a
# display of their own:  client_authorize_test.sh [--stop-while-waiting] CLIENT PLUGIN HUBPEER
# PROFILE [SHOT]
# Ctrl+N, the card, Tab, the expiry, Ctrl+Space, the amount, Ctrl+A: a new connection carries
# exactly the sale, the session connection nothing of it; SHOT keeps a picture of the screen.
# With --stop-while-waiting the peer holds its answer until the client has taken SIGTERM: the
# main window goes at once, the answer is still taken, and the program then logs off and ends.
set -u
. "$(dirname "$0")/../../../testing/find_window.sh"
stopWhileWaiting=
[ "${1:-}" = --stop-while-waiting ] && { stopWhileWaiting=1; shift; }
client=$1 plugin=$2 peer=$3 profile=$4 shot=${5:-}
root=$(mktemp -d)
trap 'kill $peerpid 2>/dev/null; kill $pid 2>/dev/null; rm -rf "$root"' EXIT
peerpid= pid=
fail() { echo "FAILED: $*"; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0

cat > "$root/rules" <<'RULES'
on KifaIA000000\tLOGON
  send KifaIA000000\tOPTIONS\tTRANSOK\t\x1e
  send KifaRA000000\tLOGON\t\x1e
on KifaIT002011\t
RULES
[ -n "$stopWhileWaiting" ] && echo "  hold" >> "$root/rules"
cat >> "$root/rules" <<'RULES'
  send KifaRT002011\tSTAT=1\tAUTH=123456\tRSPT=APPROVED 123456\tREFN=000042\t\x1e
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
# A link, not a copy, where it can be: the program is large in a debug build.
ln "$client" "$root/run/OrlenClient" 2>/dev/null || cp "$client" "$root/run/OrlenClient"
export ZOV_REGISTRY_ROOT="$root/registry"
"$profile" NetworkID port "$port" NetworkID IPAddr 127.0.0.1 || fail "profile"
cd "$root/run" && touch Setup.orl
./OrlenClient -nologo 2> "$root/client.err" &
pid=$!
waitfor() { for i in $(seq 300); do grep -q "$1" "$2" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
waitfor '^1 < KifaIA000000\\tLOGON' "$root/peer.log" || fail "no logon"
frame=$(find_window --name 'Orlenta\*Client')
[ -n "$frame" ] || fail "no main window"
# The main window's caption names the transaction window once it is open. A loaded machine may
# take the first Ctrl+N before the frame handles keys, so it is pressed again until it opens.
opened=
for try in 1 2 3; do
  xdotool windowfocus --sync "$frame" key ctrl+n
  find_window --name 'Orlenta\*Client - Batch' > /dev/null && { opened=1; break; }
done
[ -n "$opened" ] || fail "no transaction window after Ctrl+N"
xdotool type --delay 50 4111111111111111
xdotool key Tab
xdotool type --delay 50 1229
xdotool key ctrl+space
xdotool type --delay 50 1.00
xdotool key ctrl+a
sale='KifaIT002011\\tTYPE=NA\\tPANN=4111111111111111\\tEXPD=1229\\tAMNT=1.00\\tSEQN=1\\x1e'
waitfor "^[2-9] < $sale\$" "$root/peer.log" || { [ -n "$shot" ] && "$(dirname "$profile")/../screenshot/orlen-screenshot" "$shot"; fail "the sale did not arrive on a new connection"; }
grep -q "^1 < KifaIT" "$root/peer.log" && fail "the session connection carried the sale"
if [ -n "$stopWhileWaiting" ]; then
  # The client waits for the answer: the stop closes the main window, and only then does the
  # answer come.
  kill -TERM $pid
  gone=
  for i in $(seq 300); do
    xwininfo -id "$frame" 2>/dev/null | grep -q IsViewable || { gone=1; break; }
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$gone" ] || fail "the main window stayed after SIGTERM, or the client ended"
  kill -USR1 $peerpid
  wait $pid
  status=$?
  pid=
  [ $status = 0 ] || fail "exit $status after SIGTERM while the sale waited"
  answer=$(grep -n '^[2-9] > KifaRT002011' "$root/peer.log" | cut -d: -f1)
  logoff=$(grep -n '^1 < KifaIA000000\\tLOGOFF' "$root/peer.log" | cut -d: -f1)
  [ -n "$answer" ] || fail "the peer sent no answer"
  [ -n "$logoff" ] && [ "$logoff" -gt "$answer" ] || fail "no logoff after the answer"
  echo "client authorize runs passed"
  exit 0
fi
if [ -n "$shot" ]; then
  # Only the picture waits, for the answer to be painted; the checks above do not.
  sleep 1
  mkdir -p "$(dirname "$shot")"
  "$(dirname "$profile")/../screenshot/orlen-screenshot" "$shot" || fail "no picture"
fi
kill -TERM $pid
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "exit $status after SIGTERM"
echo "client authorize runs passed"
