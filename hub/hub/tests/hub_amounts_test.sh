#!/bin/sh
# Amounts at the edge of what a stored record keeps, through the real OrlenHub to South's TCP/IP
# host: an amount the batch could not read back is refused before it is sent, one just below it
# is approved and reads back from the batch file as sent.
#   hub_amounts_test.sh HUB NORTH SETUP STATION AGENCYSIM SOUTH
set -u
hub=$(realpath "$1") plugin=$(realpath "$2") setup=$(realpath "$3") station=$(realpath "$4")
agencysim=$(realpath "$5") south=$(realpath "$6")
root=$(mktemp -d)
run="$root/run"
simpid=
cleanup() {
  [ -s "$run/hub.pid" ] && kill $(cat "$run/hub.pid") 2>/dev/null
  [ -n "$simpid" ] && wait $simpid 2>/dev/null
  cd /; rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; for f in hub.out hub.err replies; do echo "--- $f"; tail -n 40 "$root/$f" 2>/dev/null; done; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_DDE_DIR="$root/dde" ZOV_PIPE_DIR="$root/pipes"
export ZOV_REGISTRY_ROOT="$root/registry"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port) primary=$(free_port) backup=$(free_port)
mkdir -p "$run"
cp "$plugin" "$south" "$hub" "$run/"
"$setup" "$run" "$port" "$primary,$backup" > /dev/null || fail "setup"
cd "$run"
"$agencysim" --tcp "$primary,$backup" --record "$root/host" -- sh -c 'echo $$ > hub.pid; exec ./OrlenHub' \
  > "$root/hub.out" 2> "$root/hub.err" &
simpid=$!
for i in $(seq 300); do grep -q "<HUB READY>" "$root/hub.out" && break; sleep 0.1; done
grep -q "<HUB READY>" "$root/hub.out" || fail "the hub did not start"
for i in $(seq 100); do grep -raq "Connection started - 127.0.0.1 : $backup" . "$root/hub.out" && break; sleep 0.1; done
sale() { echo "KifaIT002011\tTYPE=NA\tPANN=5500000000000004\tEXPD=1228\tAMNT=$1\tMRCH=M1\x1e"; }
"$station" --from 127.0.0.1 --port "$port" --wait 400 "$(sale 99999999999.99)" "$(sale 9999999999.99)" \
  "$(sale 9999999999.98)" "$(sale 12.34)" | grep '^KifaRT' > "$root/replies"
kill -TERM "$(cat hub.pid)"
wait $simpid || fail "the hub or the host ended with $?"
simpid=
rm -f hub.pid
python3 - "$root/replies" "$root/host" Transact <<'PY' || fail "the replies, the host and the batch disagree"
import glob, os, re, struct, sys
replies = open(sys.argv[1], encoding="latin-1").read().splitlines()
def field(r, k):
    m = re.search(r"\\t" + k + r"=(.*?)(?=\\t|\\x1e)", r)
    return m.group(1) if m else None
assert len(replies) == 4, "replies: %s" % replies
told = [(field(r, "STAT"), field(r, "RSPT")) for r in replies]
assert told[0] == ("4", "!Amount is too large") and told[1] == told[0], "too large: %s" % told[:2]
assert [t[0] for t in told[2:]] == ["1", "1"], "fitting: %s" % told[2:]
sent = [l for l in open(sys.argv[2], encoding="latin-1").read().splitlines() if l.startswith("tcp")]
assert len(sent) == 2, "the host was sent %d requests" % len(sent)
amounts = []
for path in glob.glob(os.path.join(sys.argv[3], "*")):
    if path.upper().endswith(".TRX"):
        data = open(path, "rb").read()
        amounts += [struct.unpack_from("<d", data, at + 96)[0] for at in range(0, len(data), 748)]
assert sorted(amounts) == [12.34, 9999999999.98], "the batch holds %s" % amounts
PY
# The next start reads the batch back whole.
"$agencysim" --tcp "$primary,$backup" -- sh -c 'echo $$ > hub.pid; exec ./OrlenHub' \
  > "$root/hub.out" 2> "$root/hub.err" &
simpid=$!
for i in $(seq 300); do grep -q "<HUB READY>" "$root/hub.out" && break; sleep 0.1; done
grep -q "<HUB READY>" "$root/hub.out" || fail "the hub did not start again"
kill -TERM "$(cat hub.pid)"
wait $simpid || fail "the second run ended with $?"
simpid=
grep -aq "appears damaged" "$root/hub.err" "$root/hub.out" && fail "the batch was damaged"
echo "hub amounts passed"
