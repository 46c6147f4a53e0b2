#!/usr/bin/env bash
# A settlement in a process of its own: the sample installation with processor "0" settling its
# card lines, "I1" and "ST" through the request driver against the simulated host on a
# pseudo-terminal. The line is opened as the installation says (its settlement rows' speed: 2400
# baud); the host takes each record with "00" and asks for the next with its ENQ at once; every
# record goes out, and the batch is settled with its "ST" record, which keeps the host's reply.
# Then a restart: a second driver load takes a forced sale and settles it as the next batch, the
# first batch's records are not settled again.
#   settle_run_test.sh HOSTSIM DRIVER DATA BATCH BLOCKS
# BATCH is the number of sales written into the open batch, or "CF" for one forced sale made
# through the driver; BLOCKS the number of records of transactions the batch takes.
set -euo pipefail
hostsim=$1 driver=$2 data=$3 batch=$4 blocks=$5
. "$(dirname "$0")/run_support.sh"
sed -i '0,/"Y","Y","","N"/s//"Y","Y","","L"/' VANDRELL.SET
today=$(date +%m-%d-%Y)
out=
fail() { echo "FAIL ($batch): $1"; echo "$out"; cat hostsim.log ZQCOMDBG 2>/dev/null || true; exit 1; }
run() { out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' "$@") || fail "driver failed"; }
forced() { printf '"CF","4111111111111111","1227","%s","","123456"' "$1"; }
sale() {
  printf '"C1","4111111111111111","1227","%s"%s\r\n' "$1" "$(printf ',""%.0s' $(seq 18))"
  printf '"%s","10:00:00","AUTHORIZATION 00123456","A100","","000001"\r\n' "$today"
}
settled() { cat VANDRELC.[0-9][0-9][0-9] | tr -d '\r' | grep -v '^"'"$today"'"$' || true; }
# How often a sale of the amount is among the settled records.
settled_sales() { grep -c -- '^"C[1F]","[^"]*","[^"]*",'"$1", <<<"$(settled)" || true; }
sends() { grep -c "SEND MESSAGE:{STX}$1" ZQCOMDBG || true; }
counter() { tr -d '"\r' < VANDRELC.CNT | cut -c2-4; }

start_host --calls settle0 --log hostsim.log
amounts=()
if [ "$batch" = CF ]; then
  run "$(forced 5.00)"
  [ "$(grep "answer:" <<<"$out" | tail -1)" = "  answer: Y      " ] || fail "the forced sale not taken"
  amounts=('"5.00"')
else
  { printf '"%s"\r\n' "$today"; for i in $(seq "$batch"); do sale "$i.00"; done; } > VANDRELC.000
  for i in $(seq "$batch"); do amounts+=("\"$i.00\""); done
fi
rm -f ZQCOMDBG
run '"ST"'
[ "$(grep "answer:" <<<"$out" | tail -1)" = "  answer: Y00B000001" ] || fail "not settled"
grep -q "Baud: 2400" ZQCOMDBG || fail "the line not opened at the installation's speed"
[ "$(sends DATAF0021)" = 1 ] || fail "not one header block"
[ "$(sends DATAF002)" = "$blocks" ] || fail "$(sends DATAF002) blocks of transactions, not $blocks"
[ "$(sends DATAF0033)" = 1 ] || fail "not one closing record"
[ "$(tr -d "\r" < VANDRELC.000)" = "\"$today\"" ] || fail "the batch file keeps records"
for amount in "${amounts[@]}"; do
  [ "$(settled_sales "$amount")" = 1 ] || fail "$amount not settled once"
done
# The settlement record: the batch's totals, then the host's batch reply and the status letter.
grep -A1 '^"ST",' <<<"$(settled)" | grep -q '"00B000001","S"' || fail "the record lacks the reply"
[ "$(counter)" = 001 ] || fail "counter $(counter), not 001"

# The restart: a fresh load settles the next batch, nothing of the first again.
run "$(forced 7.77)" '"ST"'
[ "$(grep "answer:" <<<"$out" | tail -1)" = "  answer: Y00B000001" ] || fail "next batch not settled"
[ "$(counter)" = 002 ] || fail "next batch: counter $(counter), not 002"
[ "$(tr -d "\r" < VANDRELC.000)" = "\"$today\"" ] || fail "next batch: the batch file keeps records"
for amount in "${amounts[@]}" '"7.77"'; do
  [ "$(settled_sales "$amount")" = 1 ] || fail "next batch: $amount not once"
done
[ "$(grep -c '^"ST",' <<<"$(settled)")" = 2 ] || fail "not two settlement records"
kill "$host"
wait "$host" || true
host=
[ "$(grep -c "receive_batch: ok" hostsim.log)" = 2 ] || fail "the host did not take both batches"
echo "settlement approved"
