#!/bin/sh
# A day on a disk that fills: the real OrlenHub's folder is a small filesystem of its own (a
# tmpfs in a mount namespace of the test's; where mounting is refused, the platform's
# failing-write flag, ZOV_FAIL_WRITES_FLAG, stands in for it), South's TCP/IP host approves every
# sale, and WS1 sends sales before, while and after the disk is full, then again after a restart.
# Every sale answered approved is in the batch once, every other one was told it was not stored
# and is logged, the batch file holds whole records, no sequence or item number is given twice,
# and the next start reads the batch.
#   hub_full_disk_test.sh HUB NORTH SETUP STATION AGENCYSIM SOUTH
set -u
if [ -z "${FULL_DISK_NS:-}" ] && [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  FULL_DISK_NS=1 exec unshare -m --propagation private sh "$0" "$@"
fi
hub=$(realpath "$1") plugin=$(realpath "$2") setup=$(realpath "$3") station=$(realpath "$4")
agencysim=$(realpath "$5") south=$(realpath "$6")
root=$(mktemp -d)
simpid=
run="$root/run"
cleanup() {
  [ -s "$run/hub.pid" ] && kill $(cat "$run/hub.pid") 2>/dev/null
  [ -n "$simpid" ] && wait $simpid 2>/dev/null
  cd /; umount "$run" 2>/dev/null; rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; for f in hub.out hub.err; do echo "--- $f"; tail -n 40 "$root/$f" 2>/dev/null; done; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_DDE_DIR="$root/dde" ZOV_PIPE_DIR="$root/pipes"
export ZOV_REGISTRY_ROOT="$root/registry"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port) primary=$(free_port) backup=$(free_port)
mkdir -p "$run"
size=$(( $(stat -c %s "$hub") + 4 * 1024 * 1024 ))
# FULL_DISK_FLAG=1 tries the flag where mounting would work.
if [ -n "${FULL_DISK_NS:-}" ] && [ -z "${FULL_DISK_FLAG:-}" ] && mount -t tmpfs -o "size=$size,mode=0700" tmpfs "$run" 2>/dev/null; then
  disk=tmpfs
  fill() { head -c "$(( $(stat -f -c '%a*%S' "$run") ))" /dev/zero > "$run/.filler" 2>/dev/null || true; }
  unfill() { rm -f "$run/.filler"; }
else
  disk=flag
  export ZOV_FAIL_WRITES_FLAG="$root/disk-full"
  fill() { touch "$ZOV_FAIL_WRITES_FLAG"; }
  unfill() { rm -f "$ZOV_FAIL_WRITES_FLAG"; }
fi
cp "$plugin" "$south" "$hub" "$run/"
"$setup" "$run" "$port" "$primary,$backup" > /dev/null || fail "setup"
cd "$run"
start() {
  "$agencysim" --tcp "$primary,$backup" -- sh -c 'echo $$ > hub.pid; exec ./OrlenHub' \
    >> "$root/hub.out" 2>> "$root/hub.err" &
  simpid=$!
  for i in $(seq 300); do [ "$(grep -c "<HUB READY>" "$root/hub.out")" -ge "$1" ] && break; sleep 0.1; done
  [ "$(grep -c "<HUB READY>" "$root/hub.out")" -ge "$1" ] || fail "the hub did not start ($1)"
  for i in $(seq 100); do grep -raq "Connection started - 127.0.0.1 : $backup" . "$root/hub.out" && break; sleep 0.1; done
}
stop() {
  kill -TERM "$(cat hub.pid)"
  wait $simpid || fail "the hub or the host ended with $?"
  simpid=
  rm -f hub.pid
}
n=0
# Sales of distinct amounts (cents n) from WS1, with their replies kept one a line.
sales() {
  count=$1
  set --
  for i in $(seq "$count"); do
    n=$((n + 1))
    set -- "$@" "KifaIT002011\tTYPE=NA\tPANN=5500000000000004\tEXPD=1228\tAMNT=$n.00\tMRCH=M1\x1e"
  done
  "$station" --from 127.0.0.1 --port "$port" --wait 400 "$@" | grep '^KifaRT' >> "$root/replies"
}
start 1
sales 6
fill
sales 12
unfill
sales 5
stop
echo "restart" >> "$root/replies"
start 2
sales 4
stop
python3 - "$root/replies" Transact <<'PY' || fail "the batch and the replies disagree"
import glob, os, re, struct, sys
lines = open(sys.argv[1], encoding="latin-1").read().splitlines()
replies = [r for r in lines if r != "restart"]
def field(r, k):
    m = re.search("\t" + k + "=([^\t\x1e]*)", r.replace("\\t", "\t").replace("\\x1e", "\x1e"))
    return m.group(1) if m else None
approved = sorted(float(field(r, "AMNT")) for r in replies if field(r, "STAT") == "1")
refused = [r for r in replies if field(r, "STAT") != "1"]
bad = [r for r in refused
       if field(r, "RSPT") not in ("!Disk full - not stored", "!Disk error - not stored") or field(r, "AUTH")]
assert len(replies) == 27, "replies: %d" % len(replies)
assert not bad, "refused for another reason: %s" % bad[:2]
assert refused, "no sale failed while the disk was full"
stored = []
for path in glob.glob(os.path.join(sys.argv[2], "*")):
    data = open(path, "rb").read()
    if not path.upper().endswith(".TRX"):
        continue
    assert len(data) % 748 == 0, "%s holds %d bytes, no whole number of records" % (path, len(data))
    for at in range(0, len(data), 748):
        r = data[at:at + 748]
        size = struct.unpack_from("<h", r, 4)[0]
        item, seq, status = struct.unpack_from("<hhh", r, 28)
        assert size == 748, "record at %d of %s: size %d" % (at, path, size)
        stored.append((struct.unpack_from("<d", r, 96)[0], item, seq, struct.unpack_from("<h", r, 26)[0], status))
ok = [s for s in stored if s[4] == 1]
assert sorted(s[0] for s in ok) == approved, "stored %s, approved %s" % (sorted(s[0] for s in ok), approved)
items = [(s[3], s[1]) for s in ok]
assert len(set(items)) == len(items), "an item number given twice: %s" % items
# Sequence numbers start again with each run of the program: distinct within a run, and the
# stored ones those the stations were told.
cut = lines.index("restart")
for run in (lines[:cut], lines[cut + 1:]):
    seqs = [field(r, "SEQN") for r in run]
    assert len(set(seqs)) == len(seqs), "a sequence number given twice: %s" % seqs
told = sorted((float(field(r, "AMNT")), int(field(r, "SEQN")), int(field(r, "ITMN"))) for r in replies if field(r, "STAT") == "1")
assert sorted((s[0], s[2], s[1]) for s in ok) == told, "stored %s, told %s" % (sorted(ok), told)
print("%d sales: %d approved and stored, %d told not stored; %d records in the batch" %
      (len(replies), len(approved), len(refused), len(stored)))
PY
refused=$(grep -c 'STAT=4' "$root/replies")
logged=$(grep -rah --exclude=OrlenHub --exclude=.filler "Transaction not stored (" . "$root/hub.err" | wc -l)
[ "$logged" -ge "$refused" ] || fail "$refused sales not stored but $logged log lines"
grep -aq "appears damaged" "$root/hub.err" "$root/hub.out" && fail "the batch was damaged"
echo "disk: $disk; hub full disk passed"
