#!/usr/bin/env bash
# A settlement of processor "S" from outside: the sample installation with its Visa line (slot 0)
# settling through "S", three sales (keyed, swiped, keyed) approved through the request driver,
# then "ST" in a driver process of its own against the simulated host on a pseudo-terminal, which
# takes the records as an "S" host does. Each sale's detail record reaches the host as its
# layout gives it (the keyed ones ending in the vertical tab, the swiped one in the field
# separator), the batch leaves the open file for the month's, and its "ST" record keeps the
# host's answer. Then a restart: a second load settles the next sale alone.
#   settle_s_run_test.sh HOSTSIM DRIVER DATA
set -euo pipefail
hostsim=$1 driver=$2 data=$3
. "$(dirname "$0")/run_support.sh"
sed -i '3s/"V","0","VISA"/"V","S","VISA"/' VANDRELL.SET
grep -q '"V","S","VISA"' VANDRELL.SET || { echo "FAIL: set file not edited"; exit 1; }
out=
fail() { echo "FAIL: $1"; echo "$out"; cat received hostsim.log 2>/dev/null || true; exit 1; }
run() { out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' "$@") || fail "driver failed"; }
answers() { sed -n 's/^  answer: //p' <<<"$out"; }
sale() { printf '"C1","4111111111111111","%s","%s"' "$1" "$2"; }
keyed=1227 swiped='1227;4111111111111111=27121011234567890?'
settled() { cat VANDRELV.[0-9][0-9][0-9] | tr -d '\r' | grep -v '^"[0-9-]*"$' || true; }
settled_sales() { grep -c -- '^"C1","[^"]*","[^"]*","'"$1"'",' <<<"$(settled)" || true; }
stop_host() {
  kill "$host"
  wait "$host" || true
  host=
}

# A detail record: the transaction character, the account in 25, the expiry as the record builder
# turns the stored one, the date, the time, the amount in cents, the approval in 6, the reference
# (the stored answer's data) and the end mark of how the card was read.
today=$(date +%m%d%y)
detail() { printf '04111111111111111 {9}1227%s[0-9]{4}%s123456[^{]*\\{%s\\}' "$today" "$1" "$2"; }
# Before the first detail the batch header: "0", the batch's sequence, five blanks, the item count
# in 3, the net in 7 and "0001"; every record behind the upload name (FS) and its record type as
# the message code: 96 "`" (more to come), 98 "b" (all items, first record), 99 "c" (the last).
header() { printf '0%s {5}%s%s0001' "$1" "$2" "$3"; }

start_host --calls caller,settleS=5551235 --record received --log hostsim.log
run "$(sale $keyed 1.00)" "$(sale "$swiped" 2.50)" "$(sale $keyed 3.00)"
[ "$(answers | grep -c '^Y123456$')" = 3 ] || fail "not three approvals"
run '"ST"'
[ "$(answers | tail -1)" = YSETTLEMENT\ OK\ 00000100000001 ] || fail "not settled"
stop_host
first="^\\{FS\\}\`$(header 001 003 0000650)$(detail 0000100 VT)$(detail 0000250 FS)\$"
last="^\\{FS\\}c002$(detail 0000300 VT)\$"
[ "$(grep -cE "$first" received)" = 1 ] || fail "not the first record of the batch"
[ "$(grep -cE "$last" received)" = 1 ] || fail "not the last record of the batch"
[ "$(grep -c '^{FS}' received)" = 2 ] || fail "not two settlement records"
[ "$(tr -d '\r' < VANDRELV.000)" = "\"$(date +%m-%d-%Y)\"" ] || fail "the batch file keeps records"
for amount in 1.00 2.50 3.00; do
  [ "$(settled_sales "$amount")" = 1 ] || fail "$amount not settled once"
done
grep -A1 '^"ST","6.50","3",' <<<"$(settled)" | grep -q '"SETTLEMENT OK 00000100000001","S"' ||
  fail "no settlement record with the host's answer"

# The restart: the next batch, one sale, goes alone, under the next batch sequence.
start_host --calls caller,settleS=5551235 --record received --log hostsim.log
run "$(sale $keyed 4.00)" '"ST"'
[ "$(answers | tail -1)" = YSETTLEMENT\ OK\ 00000100000001 ] || fail "next batch not settled"
stop_host
[ "$(grep -cE "^\\{FS\\}b$(header 002 001 0000400)$(detail 0000400 VT)\$" received)" = 1 ] ||
  fail "not the next batch's record"
[ "$(grep -c '^{FS}c002$' received)" = 1 ] || fail "not the next batch's last record"
[ "$(grep -c '^{FS}' received)" = 2 ] || fail "the next batch sent more than its own"
for amount in 1.00 2.50 3.00 4.00; do
  [ "$(settled_sales "$amount")" = 1 ] || fail "next batch: $amount not once"
done
[ "$(grep -c '^"ST",' <<<"$(settled)")" = 2 ] || fail "not two settlement records"
echo "processor S settled"
