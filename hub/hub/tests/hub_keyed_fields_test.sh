#!/bin/sh
# A station's sale read by its keys through the real OrlenHub to South's TCP/IP host: fields in
# another order than the hub writes them, and HubPay's fields (address, zip, invoice, customer,
# tax, tip), reach the stored transaction; a record without TYPE still reads its card number.
# The logon before them is answered with the merchant record ahead of the options.
#   hub_keyed_fields_test.sh HUB NORTH SETUP STATION AGENCYSIM SOUTH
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
umask 077
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port) primary=$(free_port) backup=$(free_port)
mkdir -p "$run"
cp "$plugin" "$south" "$hub" "$run/"
"$setup" "$run" "$port" "$primary,$backup" > /dev/null || fail "setup"
cd "$run"
"$agencysim" --tcp "$primary,$backup" -- sh -c 'echo $$ > hub.pid; exec ./OrlenHub' \
  > "$root/hub.out" 2> "$root/hub.err" &
simpid=$!
for i in $(seq 300); do grep -q "<HUB READY>" "$root/hub.out" && break; sleep 0.1; done
grep -q "<HUB READY>" "$root/hub.out" || fail "the hub did not start"
for i in $(seq 100); do grep -raq "Connection started - 127.0.0.1 : $backup" . "$root/hub.out" && break; sleep 0.1; done
# Amount first and the type last, lower-case keys, HubPay's fields in between.
reordered="KifaIT002011\tAMNT=21.50\tmrch=M1\tCUST=PO-4471\tEXPD=1228\tAVSA=12 Main St\tAVSZ=02139\tINVN=INV-88\tTAXA=1.50\tTIPA=2.00\tPANN=5500000000000004\tTYPE=NA\x1e"
# No TYPE at all: the card number is still the card number.
untyped="KifaIT002011\tPANN=5500000000000012\tEXPD=1228\tAMNT=3.25\tMRCH=M1\x1e"
"$station" --from 127.0.0.1 --port "$port" --wait 400 "KifaIA000000\tLOGON\tWS1\x1e" \
  "$reordered" "$untyped" > "$root/session"
grep '^KifaRT' "$root/session" > "$root/replies"
# The logon is answered with the station's merchant record, then its options, then the echo.
head -n 3 "$root/session" | tr '\n' ' ' | grep -qx 'KifaIA002091\\tMRCH=M1\\x1e KifaIA000000\\tOPTIONS\\tSETTLEOK\\t\\x1e KifaRA000000\\tLOGON\\tWS1\\x1e ' \
  || { cat "$root/session"; fail "the logon's answer"; }
kill -TERM "$(cat hub.pid)"
wait $simpid || fail "the hub or the host ended with $?"
simpid=
rm -f hub.pid
python3 - "$root/replies" Transact <<'PY' || fail "the replies and the batch disagree"
import glob, os, re, struct, sys
replies = open(sys.argv[1], encoding="latin-1").read().splitlines()
def field(r, k):
    m = re.search(r"\\t" + k + r"=(.*?)(?=\\t|\\x1e)", r)
    return m.group(1) if m else None
assert len(replies) == 2, "replies: %s" % replies
assert field(replies[0], "STAT") == "1", "the reordered sale: %s" % replies[0]
assert field(replies[0], "PANN") == "550000******0004", replies[0]
assert field(replies[0], "AMNT") == "21.50", replies[0]
assert field(replies[1], "PANN") == "550000******0012", "the untyped record: %s" % replies[1]
def text(rec, at):
    return rec[at + 1:at + 1 + rec[at]].decode("latin-1")
stored = {}
for path in glob.glob(os.path.join(sys.argv[2], "*")):
    if path.upper().endswith(".TRX"):
        data = open(path, "rb").read()
        for at in range(0, len(data), 748):
            rec = data[at:at + 748]
            stored[text(rec, 57)] = rec
sale = stored.get("5500000000000004")
assert sale is not None, "the reordered sale is not in the batch: %s" % list(stored)
got = {"expiry": text(sale, 88), "amount": struct.unpack_from("<d", sale, 96)[0],
       "address": text(sale, 356), "zip": text(sale, 377), "invoice": text(sale, 423),
       "customer": text(sale, 436), "tip": struct.unpack_from("<d", sale, 508)[0],
       "tax": struct.unpack_from("<d", sale, 516)[0], "type": struct.unpack_from("<h", sale, 44)[0]}
want = {"expiry": "1228", "amount": 21.5, "address": "12 Main St", "zip": "02139",
        "invoice": "INV-88", "customer": "PO-4471", "tip": 2.0, "tax": 1.5, "type": 1}
assert got == want, "stored %s, wanted %s" % (got, want)
PY
echo "hub keyed fields passed"
