#!/bin/sh
# Failures the real OrlenHub tells: a modem port that is missing (the port's texts and its error
# number in the hub log, and one failed call counted once), a dial-up call's transactions counted
# in the shutdown statistics, a damaged BATCHES.BDI (the run logged all the same, the damage in the
# log) and a Setup.orl cut short (a box that says what was damaged and that defaults are used, the
# damaged file kept beside the new one); the scripted host's dump of the line masks card numbers.
#   hub_failures_told_test.sh HUB NORTH SETUP STATION AGENCYSIM
set -u
hub=$(realpath "$1") plugin=$(realpath "$2") setup=$(realpath "$3") station=$(realpath "$4")
agencysim=$(realpath "$5")
root=$(mktemp -d)
run="$root/run"
simpid=
cleanup() {
  [ -s "$run/hub.pid" ] && kill $(cat "$run/hub.pid") 2>/dev/null
  [ -n "$simpid" ] && wait $simpid 2>/dev/null
  cd /; rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; for f in hub.out hub.err; do echo "--- $f"; tail -n 40 "$root/$f" 2>/dev/null; done;
         echo "--- log"; cat "$run"/Hub\ Log.* 2>/dev/null | tail -n 40; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_DDE_DIR="$root/dde" ZOV_PIPE_DIR="$root/pipes"
export ZOV_REGISTRY_ROOT="$root/registry"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
sale='KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1e'
# start [PROGRAM-BEFORE-THE-HUB...]: the hub in the run folder, its output kept, ready.
start() {
  : > "$root/hub.out"; : > "$root/hub.err"
  "$@" sh -c 'echo $$ > hub.pid; exec ./OrlenHub' > "$root/hub.out" 2> "$root/hub.err" &
  simpid=$!
  for i in $(seq 300); do grep -q "<HUB READY>" "$root/hub.out" && break; sleep 0.1; done
  grep -q "<HUB READY>" "$root/hub.out" || fail "the hub did not start"
}
stop() {
  kill -TERM "$(cat hub.pid)"
  wait $simpid || fail "the hub or the host ended with $?"
  simpid=
  rm -f hub.pid
}
log() { cat "$run"/Hub\ Log.* 2>/dev/null; }
statistic() { log | tr -d '\r' | sed -n "s/^.* \{1,\}\([0-9]\{1,\}\) $1\.\$/\1/p" | tail -n 1; }

mkdir -p "$run"
cp "$plugin" "$hub" "$run/"
"$setup" "$run" "$port" > /dev/null || fail "setup"
cd "$run"

# The modem's port is not there.
ZOV_SERIAL_COM1="$root/no-such-port" start env
reply=$("$station" --from 127.0.0.1 --port "$port" --wait 3000 "$sale")
case "$reply" in *STAT=1*) fail "approved without a port: $reply" ;; esac
stop
log | tr -d '\r' > "$root/log1"
grep -q "Cannot open or access the serial port." "$root/log1" || fail "no port text in the log"
grep -q "a modem is connected, and no other software is using the port." "$root/log1" ||
  fail "no port advice in the log"
grep -q "$(printf '\t') Error = -[0-9]" "$root/log1" || fail "no error number in the log"
[ "$(statistic 'Aborted or failed calls')" = 1 ] || fail "failed calls: $(statistic 'Aborted or failed calls')"
[ "$(statistic 'Total calls')" = 1 ] || fail "calls: $(statistic 'Total calls')"
rm -f "$run"/Hub\ Log.*

# One call that authorizes one sale.
start "$agencysim" --dial 5551234 expect 'answer=APPROVED{FS}123456' --
reply=$("$station" --from 127.0.0.1 --port "$port" --wait 3000 "$sale")
case "$reply" in *AUTH=123456*) ;; *) fail "the sale: $reply" ;; esac
stop
[ "$(statistic 'Average transactions per call')" = 1 ] || fail "average: $(statistic 'Average transactions per call')"
[ "$(statistic 'Maximum transactions per call')" = 1 ] || fail "maximum: $(statistic 'Maximum transactions per call')"
# The statistics go on from the run before.
[ "$(statistic 'Aborted or failed calls')" = 1 ] || fail "failed calls: $(statistic 'Aborted or failed calls')"
rm -f "$run"/Hub\ Log.*

# The host scripted for two calls gets one: its dump of the line masks the card number.
start "$agencysim" --dial 5551234 expect 'answer=APPROVED{FS}123456' next expect 'answer=APPROVED{FS}123456' --
"$station" --from 127.0.0.1 --port "$port" --wait 3000 "$sale" > /dev/null
kill -TERM "$(cat hub.pid)"
wait $simpid
[ $? = 3 ] || fail "the host did not find its script out of step"
simpid=
rm -f hub.pid
grep -q "orlen-agencysim: " "$root/hub.err" || fail "no dump of the line"
grep -q "4111111111111111" "$root/hub.err" && fail "the dump shows the card number"
rm -f "$run"/Hub\ Log.*

# A batch index whose first record has a version no program wrote.
index=$(find "$run" -iname BATCHES.BDI | head -n 1)
[ -s "$index" ] || fail "no batch index"
printf '\001' | dd of="$index" bs=1 seek=6 conv=notrunc 2> /dev/null
start env
"$station" --from 127.0.0.1 --port "$port" --wait 300 "$sale" > /dev/null
stop
log | tr -d '\r' > "$root/log3"
grep -q "BATCHES.BDI appears damaged" "$root/log3" || fail "the damaged index is not in the log"
grep -q "<HUB READY>" "$root/log3" || fail "no ready line in the log"
grep -q "Hub shutdown" "$root/log3" || fail "no shutdown in the log"

# A setup file cut short by 100 bytes.
size=$(stat -c %s Setup.orl)
truncate -s $((size - 100)) Setup.orl
cp Setup.orl "$root/cut"
start env
stop
grep -q "Setup.orl is damaged" "$root/hub.err" || fail "the box does not say what was damaged"
grep -q "default settings are used" "$root/hub.err" || fail "the box does not say defaults are used"
cmp -s "$root/cut" Setup.orl.damaged || fail "the damaged file was not kept"
[ -s Setup.orl ] || fail "no new setup file"
echo "hub failures told passed"
