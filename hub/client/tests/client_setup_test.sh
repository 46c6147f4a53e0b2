#!/bin/sh
# A first start of OrlenClient walks the whole setup wizard, under a display of its own:
#   client_setup_test.sh CLIENT PLUGIN HUBPEER PROFILE PLUGIN-BUILD PLUGIN-SOURCE AGENCYSIM
# 1. no Setup.orl: the pages in order, the last showing Finish; host and port typed on the
#    locator page; on the PIN Pad page COM3 and Test/Reset run the first model's script against
#    the simulated pad on COM3's pseudo-terminal; Finish writes the four setup records and the
#    profile, then the logon goes out;
# 2. a plug-in without PIN pad models: no PIN Pad page, stepped through with Return; Cancel still
#    logs on to the profile's hub.
# There is no window manager: keys go to the window found by name and focused by hand; the pages
# shown are the sheet's own trace (ZOV_SHEET_TRACE).
set -u
. "$(dirname "$0")/../../../testing/find_window.sh"
client=$1 plugin=$2 peer=$3 profile=$4 build=$5 source=$6 agencysim=$7
root=$(mktemp -d)
trap 'kill $peerpid $pid 2>/dev/null; rm -rf "$root"' EXIT
peerpid= pid=
fail() { echo "FAILED: $*"; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_SHEET_TRACE=1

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

# A program folder with no Setup.orl and an empty profile.
layout() {
  rm -rf "$root/run" && mkdir -p "$root/run" && cp "$client" "$root/run/OrlenClient"
  cp "$1" "$root/run/CLIENT.PLG"
  export ZOV_REGISTRY_ROOT="$root/registry"
  rm -rf "$ZOV_REGISTRY_ROOT"
}
waitfor() { for i in $(seq 300); do grep -q "$1" "$2" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done; return 1; }

# 1. The wizard, the program the child of the simulated PIN pad on COM3.
layout "$plugin"
cd "$root/run"
"$agencysim" --port 3 --log "$root/pad.log" 'see={02}72.{03}' 'send={06}' -- ./OrlenClient \
  2> "$root/client.err" &
pid=$!
sheet=$(find_window --name '^Setup$')
program=$(xdotool getwindowpid "$sheet")
[ -n "$program" ] || fail "no process of the sheet"
waitfor '^setup page 1: Orlenta\*Hub Locator \[Next >\]$' "$root/client.err" || fail "no locator page"
xdotool windowfocus --sync "$sheet" key ctrl+a type 127.0.0.1
xdotool windowfocus --sync "$sheet" key Tab ctrl+a type "$port"
n=1
for page in 'Receipts \[Next >\]' 'Services \[Next >\]' 'Addenda \[Next >\]' 'PIN Pad \[Next >\]' 'Personal \[Finish\]'; do
  n=$((n + 1))
  xdotool windowfocus --sync "$sheet" key alt+n
  waitfor "^setup page $n: $page\$" "$root/client.err" || fail "page $n is not $page"
  if [ $n = 5 ]; then
    # The model list has the focus: the port list two down is COM3, then Test/Reset, whose
    # question takes its default answer, Yes.
    xdotool windowfocus --sync "$sheet" key Tab Down Down Tab space
    waitfor 'Do you wish to test and reset the PIN Pad?  It may take several minutes.' \
      "$root/client.err" || fail "Test/Reset asked nothing"
  fi
done
xdotool windowfocus --sync "$sheet" key alt+n
waitfor '^1 < KifaIA000000\\tLOGON\\t\\x1e$' "$root/peer.log" || fail "no logon after Finish"
kill -TERM "$program"
wait $pid
status=$?
pid=
[ $status = 0 ] || { cat "$root/pad.log"; fail "exit $status after SIGTERM"; }
grep -q '72\.' "$root/pad.log" || fail "the pad got no reset request: $(cat "$root/pad.log")"
records=$(python3 - "$root/run/Setup.orl" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 0
while at + 52 <= len(data):
    kind, rid, size = data[at:at + 4], *struct.unpack_from('<hH', data, at + 4)
    name = data[at + 12:at + 44].split(b'\0')[0].decode()
    if kind != b'\xff\xff\xff\xff':
        print("%s %d %d %s" % (kind.decode('latin-1'), rid, size, name))
    at += 52 + size
PY
)
for want in 'Opts 1 164 Global' 'MerC 135 344 Merchant Info' 'SerV 131 468 Services' 'PrtS 209 518 Printing'; do
  echo "$records" | grep -qx "$want" || fail "Setup.orl has no '$want': $records"
done
[ "$("$profile" get NetworkID IPAddr)" = 127.0.0.1 ] || fail "profile address $("$profile" get NetworkID IPAddr)"
[ "$("$profile" get NetworkID port)" = "$port" ] || fail "profile port $("$profile" get NetworkID port)"
[ "$(stat -c %a "$root/run/Setup.orl")" = 600 ] || fail "Setup.orl is not owner-only"

# 2. Without PIN pad models the sheet has no PIN Pad page.
mkdir -p "$root/src"
cp "$(dirname "$source")"/*.inc "$root/src/"
sed '/^\.resource PINp/,/^\.end/d' "$source" > "$root/src/CLIENT.src"
"$build" "$root/src/CLIENT.src" "$root/NOPAD.PLG" > /dev/null || fail "no plug-in without models"
layout "$root/NOPAD.PLG"
# The hub is in the profile here: the sheet's Cancel keeps it, and the logon goes there.
"$profile" NetworkID port "$port" NetworkID IPAddr 127.0.0.1 || fail "profile"
cd "$root/run"
./OrlenClient 2> "$root/client.err" &
pid=$!
sheet=$(find_window --name '^Setup$')
waitfor '^setup page 1: ' "$root/client.err" || fail "no sheet"
xdotool windowfocus --sync "$sheet" key ctrl+a type 127.0.0.1
xdotool windowfocus --sync "$sheet" key Tab ctrl+a type "$port"
# Return presses Next as Alt+N does, wherever the page has put the focus.
for n in 2 3 4 5; do
  xdotool windowfocus --sync "$sheet" key Return
  waitfor "^setup page $n: " "$root/client.err" || fail "no page $n"
done
grep -q '^setup page 5: Personal \[Finish\]$' "$root/client.err" || fail "page 5 is not Personal"
grep -q 'PIN Pad' "$root/client.err" && fail "a PIN Pad page without models"
xdotool windowfocus --sync "$sheet" key Escape
# The peer's log still holds the first run's logon: this run's is the second.
logons() { grep -c '^[0-9]* < KifaIA000000\\tLOGON\\t\\x1e$' "$root/peer.log"; }
for i in $(seq 300); do [ "$(logons)" = 2 ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
[ "$(logons)" = 2 ] || fail "no logon after Cancel"
kill -TERM $pid
wait $pid
pid=
echo "client setup runs passed"
