#!/bin/bash
# The engine driver authorizes keyed sales in a program folder holding the sample plug-in, on
# COM1 to the scripted host, into the station's batch: two approved sales, the batch list, a
# restart in the same folder (the batch re-opened, the next item), a sale whose answers all
# arrive spoiled, a void, a second copy refused while Setup.orl is held, and a damaged batch;
# then, in a new folder, two sales queued, sent on one call, refused by the host's settlement as
# out of balance against other totals and settled on a second try, the
# batch-list report, and a restart that queues into a new batch. Each run's printed lines and
# the packets the host received must match.
set -u
agencysim=$1 driver=$2 plugin=$3
failures=0
folder=$(mktemp -d)
queues=$(mktemp -d)
trap 'rm -rf "$folder" "$queues"' EXIT
cp "$plugin" "$folder"/
answer='APPROVED{FS}123456'

fail() { echo "FAIL $*"; failures=$((failures + 1)); }

check() {  # name, expected lines (a pattern each), output
    local name=$1 expected=$2 out=$3 missing=
    while IFS= read -r pattern; do
        grep -qxF -- "$pattern" <<<"$out" || missing+="  $pattern"$'\n'
    done <<<"$expected"
    if [ -n "$missing" ]; then
        fail "$name: missing lines:"; echo -n "$missing"; echo "$out"
    else
        echo "ok   $name"
    fi
}

sale() {  # name, amount, expected lines, -- host steps
    local name=$1 amount=$2 expected=$3
    shift 3
    local out
    out=$(cd "$folder" && rm -f record && "$agencysim" --record record "$@" -- \
        "$driver" . 7 authorize --station Front 4111111111111111 1227 "$amount" 2>&1;
        echo "exit: $?"; sed 's/^/host received: /' record 2>/dev/null)
    check "$name" "$expected" "$out"
}

driver() {  # name, expected lines, driver arguments
    local name=$1 expected=$2
    shift 2
    check "$name" "$expected" "$(cd "$folder" && "$driver" . 7 "$@" 2>&1; echo "exit: $?")"
}

size() { stat -c %s "$folder/$1" 2>/dev/null; }
mode() { stat -c %a "$folder/$1" 2>/dev/null; }

sale "approved sale" 12.34 "status: 1
response: APPROVED
approval code: 123456
item: 1
batch: Front~12.TRX, items 1 / 12.34
host received: 411111******1111{FS}1227{FS}1234
exit: 0" expect "answer=$answer"
sale "a second sale into the same batch" 5.00 "status: 1
item: 2
batch: Front~12.TRX, items 2 / 17.34
host received: 411111******1111{FS}1227{FS}500
exit: 0" expect "answer=$answer"
[ "$(size Transact/Front~12.TRX)" = 1496 ] || fail "the batch file is $(size Transact/Front~12.TRX) bytes"
[ "$(size Transact/BATCHES.BDI)" = 940 ] || fail "the index is $(size Transact/BATCHES.BDI) bytes"
for f in Setup.orl Transact/Front~12.TRX Transact/BATCHES.BDI; do
    [ "$(mode "$f")" = 600 ] || fail "$f is not owner-only"
done

driver "the batch list" "batch Front~12.TRX: number 12, Complete, items 2 / 17.34, settle value 2 / 17.34
  item 1: Sale Approved 12.34 411111******1111
  item 2: Sale Approved 5.00 411111******1111
exit: 0" batches

sale "a sale after a restart" 1.00 "status: 1
item: 3
exit: 0" expect "answer=$answer"
grep -q '"Front~12.TRX" opened' "$folder"/Hub\ Log.* || fail "no opened line in the hub log"
grep -q '"Front~12.TRX" re-opened' "$folder"/Hub\ Log.* || fail "no re-opened line in the hub log"

sale "three spoiled answers" 12.34 "status: 0
response: Pending 
progress: Too many transmit errors.
batch: Front~12.TRX, items 3 / 18.34
exit: 0" expect "spoil=$answer" expect "spoil=$answer" expect "spoil=$answer"
spoiled=$(cd "$folder" && grep -c . record)
[ "$spoiled" = 3 ] || fail "spoiled run: $spoiled packets, not 3"

driver "a void of an approved sale that must be authorized" "voided item 1: status 0
batch: Front~12.TRX, items 3 / 6.00, settle value 2 / 6.00
exit: 0" void --station Front 1

# Another program holds Setup.orl: this copy stops.
held=$(cd "$folder" && python3 -c '
import fcntl, os, struct, subprocess, sys
fd = os.open("Setup.orl", os.O_RDWR)
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0))
run = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
print(run.stdout + "exit: %d" % run.returncode)' "$driver" . 7 batches)
check "a second copy while Setup.orl is held" "alert: Fatal error: Cannot access files.  Be sure you are not running two copies of Orlenta.
exit: 13" "$held"

# A record of the batch file longer than any record can be: the batch is damaged.
{ printf '\0\0\0\0\xd1\x07'; head -c 18 /dev/zero; } >>"$folder/Transact/Front~12.TRX"
driver "a damaged batch" "alert: Acknowledge: This batch appears damaged.   Please re-check the transactions for missing data.
exit: 2" batches

# The agency queue and the settlement, in a folder of their own.
folder=$queues
cp "$plugin" "$folder"/
driver "two sales queued" "queued: 411111******1111 12.34 in Front~12.TRX
queued: 411111******1111 5.00 in Front~12.TRX
exit: 0" queue --station Front 4111111111111111 1227 12.34 4111111111111111 1227 5.00
out=$(cd "$folder" && "$agencysim" --record record expect "answer=$answer" expect "answer=$answer" -- \
    "$driver" . 7 process 2>&1; echo "exit: $?"; sed 's/^/host received: /' record 2>/dev/null)
check "the queue sent on one call" "queued at the agencies: 2
posted: item 1, status 1, APPROVED, 411111******1111 12.34
posted: item 2, status 1, APPROVED, 411111******1111 5.00
exit: 0
host received: 411111******1111{FS}1227{FS}1234
host received: 411111******1111{FS}1227{FS}500" "$out"
out=$(cd "$folder" && "$agencysim" settle=2,1000 -- "$driver" . 7 settle --station Front 2>&1;
    echo "exit: $?")
check "a settlement out of balance" "settled: no
batch Front~12.TRX: number 12, Complete, items 2 / 17.34, settle value 2 / 17.34, host response OUT OF BALANCE
exit: 1" "$out"
out=$(cd "$folder" && "$agencysim" --record record settle=2,1734 -- \
    "$driver" . 7 settle --station Front 2>&1; echo "exit: $?"; sed 's/^/host received: /' record 2>/dev/null)
check "the batch settled" "settled: yes
batch Front~12.TRX: number 12, Settled, items 2 / 17.34, settle value 2 / 17.34, host response ACCEPTED
exit: 0
host received: SETTLE{FS}2{FS}173D" "$out"
out=$(cd "$folder" && "$driver" . 7 report list 2>&1; echo "exit: $?")
grep -q '^report:  12 Settled[0-9/]\{8\}     0     0.00     2    17.34     2    17.34      17.34$' \
    <<<"$out" || fail "no batch-list line of batch 12: $out"
grep -q "Settled" <<<"$(cd "$folder" && "$driver" . 7 batches)" || fail "the index lost the state"
driver "a receipt from the sample's templates" "report: NORTH CARD SALE
report: CARD ************1111
report: APPROVAL 123456
report: Total            12.34
report: THANK YOU
exit: 0" report --station Front receipt 1
driver "the batch report's lines by card type" "report: Batch 12
report: State: Settled  Host batch ACCEPTED
report: ************1111  APPROVED
report: Card type   Count   Amount     Settled  Difference
report: Visa            2    17.34       17.34        0.00
exit: 0" report --station Front batch
driver "a restart queues into a new batch" "queued: 411111******1111 1.00 in Front~13.TRX
exit: 0" queue --station Front 4111111111111111 1227 1.00

[ $failures = 0 ] && echo "engine driver runs passed"
exit $failures
