#!/usr/bin/env bash
# What `make run` does, checked: the simulated host on a pseudo-terminal, COM1 mapped to it, "I1"
# with trace level 2, the Makefile's two sales and "ST" through the request driver, one call each
# on the same line; both sales approved and recorded, the day's batch settled on the settlement
# number (the counter stepped, the data file rolled into its archive), the exchanges traced
# without the card numbers, and no host left running. A second run on the same data starts a new
# batch and keeps the first one's archive. The data is a fresh copy of the sample installation, as
# `make run` lays out build/release/driver-run when it is missing, and kept for the second run.
#   sale_run_test.sh HOSTSIM DRIVER DATA [day|mismatch|days|report]
# "mismatch": the batch holds a sale that the host never approved; the host refuses it and the
# batch stays open, its close recorded with the refusal.
# "days": two runs sell without settling, each with a host of its own that keeps its approvals
# in the run folder as `make run` starts it; the third run is told of the open batch, and its
# "ST" settles the sales of all three runs, the host's approvals forgotten.
# "report": after the two sales the credit report "RC" lists them, asked as a clerk at the
# driver asks it and as the station's report dialog and settlement preview ask it; the debit
# report "RD" has nothing on a day of credit sales.
set -euo pipefail
hostsim=$1 driver=$2 data=$3 mode=${4:-day}
. "$(dirname "$0")/run_support.sh"
# The Makefile's calls: sales on any number, the close on the settlement number.
calls=$(sed -n 's/^HOSTSIM_CALLS ?= //p' "$data"/../../../Makefile)
[ -n "$calls" ] || { echo "FAIL: no HOSTSIM_CALLS in the Makefile"; exit 1; }
out=
fail() { echo "FAIL: $1"; echo "$out"; cat hostsim.log ZQCOMDBG 2>/dev/null || true; exit 1; }
stop_host() {
  kill "$host"
  wait "$host" || true
  kill -0 "$host" 2>/dev/null && fail "host still running"
  host=
}
run() { out=$(ZOV_SERIAL_COM1=$port "$driver" "$@"); }
archives() { ls VANDRELC.[0-9][0-9][0-9] 2>/dev/null | grep -v '\.000$' || true; }
counter() { tr -d '"\r' < VANDRELC.CNT | cut -c2-4; }
today=$(date +%m-%d-%Y)

if [ "$mode" = days ]; then
  notice="$data/../../../testing/open_batch_notice.sh"
  approvals=(--approvals hostsim.approvals)
  [ -z "$("$notice" .)" ] || fail "a notice for a fresh installation"
  for amount in 3.00 4.00; do
    start_host --calls "$calls" --log hostsim.log "${approvals[@]}"
    run '"C1","4111111111111111","0130","'$amount'"'
    stop_host
    grep -q "answer: Y123456" <<<"$out" || fail "the sale of $amount not approved"
  done
  [ "$(cat hostsim.approvals)" = "$(printf '300\n400')" ] || fail "approvals not kept"
  [ "$(stat -c %a hostsim.approvals)" = 600 ] || fail "the approvals file not owner-only"
  said=$("$notice" .)
  grep -q "VANDRELC.000 in . holds 2 transactions from an earlier run" <<<"$said" ||
    fail "no notice of the open batch: $said"
  start_host --calls "$calls" --log hostsim.log "${approvals[@]}"
  run '"I1","-XF"' '"C1","5500000000000004","1227","25.00"' '"ST"'
  stop_host
  [ "$(grep "answer:" <<<"$out" | tail -1)" = "  answer: Y00B000001" ] || fail "not settled"
  [ ! -e hostsim.approvals ] || fail "the settled approvals not forgotten"
  [ "$(tr -d '\r' < VANDRELC.000)" = "\"$today\"" ] || fail "the data file not rolled"
  [ "$(grep -c '^"C1",' $(archives))" = 3 ] || fail "not the three sales archived"
  grep -q '"ST","32.00","3"' $(archives) || fail "the close not of the three sales"
  [ -z "$("$notice" .)" ] || fail "a notice after the batch settled"
  echo "a batch of three runs settled"
  exit 0
fi

if [ "$mode" = report ]; then
  start_host --calls "$calls" --log hostsim.log
  run '"I1","-XF"' '"C1","5500000000000004","1227","25.00"' \
    '"C1","4111111111111111","0130","3.00"'
  stop_host
  [ "$(grep -c "answer: Y123456" <<<"$out")" = 2 ] || fail "not two approvals"
  # The station's credit report dialog with its defaults, and its settlement preview.
  station='"RC","'$PWD'/ZQRPT000.TXT","'$today'","'$today'","Y","D","","","","","",""'
  preview='"RC","'$PWD'/preview.txt","'$today'","'$today'","Y","D"'
  run '"RC","rc.txt"' "$station" "$preview" '"RD","rd.txt"'
  for report in rc.txt ZQRPT000.TXT preview.txt; do
    [ -s "$report" ] || fail "no report $report"
    for amount in 25.00 3.00; do
      grep -q "$amount" "$report" || fail "$report does not list the sale of $amount"
    done
    if grep -q "4111111111111111\|5500000000000004" "$report"; then
      fail "$report shows a whole card number"
    fi
  done
  [ "$(grep "answer:" <<<"$out" | tail -1)" = "  answer: NNOT SETTLED" ] ||
    fail "the debit report of a credit day not answered NOT SETTLED"
  [ ! -s rd.txt ] || fail "a debit report of a credit day"
  echo "the day's card sales reported"
  exit 0
fi

start_host --calls "$calls" --log hostsim.log
if [ "$mode" = mismatch ]; then
  run '"I1","-XF"' '"C1","4111111111111111","0130","3.00"'
  grep -q "answer: Y123456" <<<"$out" || fail "the sale not approved"
  # A sale recorded at the counter that never reached this host.
  printf '"C1","5500000000000004","2712","7.00"%s\r\n' "$(printf ',""%.0s' $(seq 18))" >> VANDRELC.000
  printf '"%s","10:00:00","AUTHORIZATION 00654321","A700","","000002"\r\n' "$today" >> VANDRELC.000
  before=$(cat VANDRELC.000)
  run '"I1","-XF"' '"ST"'
  stop_host
  [ "$(grep "answer:" <<<"$out" | tail -1)" = "  answer: NR OUT OF BALANCE" ] || fail "the refusal not answered"
  grep -q "receive_batch: ok" hostsim.log || fail "the host did not take the batch"
  grep -q "00R OUT OF BALANCE" ZQCOMDBG || fail "the host did not refuse the batch"
  # Open: every sale still in the data file, the refused close recorded after them.
  [ "$(head -c ${#before} VANDRELC.000)" = "$before" ] || fail "the batch not left open"
  [ "$(grep -c '^"ST",' VANDRELC.000)" = 1 ] || fail "the refused close not recorded"
  grep -q '"00R OUT OF BALANCE","S"' VANDRELC.000 || fail "the refusal not recorded"
  [ -z "$(archives)" ] || fail "a refused batch archived"
  if [ -f VANDRELC.CNT ] && [ "$(counter)" != "" ] && [ "$(counter)" != "000" ]; then
    fail "the counter stepped for a refused batch"
  fi
  echo "out-of-balance batch refused and kept open"
  exit 0
fi

run '"I1","-XF"' '"C1","5500000000000004","1227","25.00"' \
  '"C1","4111111111111111","0130","3.00"' '"ST"'
stop_host
[ "$(grep -c "answer: Y123456" <<<"$out")" = 2 ] || fail "not two approvals"
if grep -q "NO ANSWER" <<<"$out"; then fail "a request not answered"; fi
[ "$(grep "answer:" <<<"$out" | tail -1)" = "  answer: Y00B000001" ] || fail "not settled"
grep -q "ATDT5551235" ZQCOMDBG || fail "no settlement call in the trace"
grep -q "SEND MESSAGE:{STX}DATAF0033" ZQCOMDBG || fail "no closing record in the trace"
[ "$(grep -c "SEND MESSAGE:{STX}.*SALE" ZQCOMDBG)" = 2 ] || fail "not two sale exchanges"
if grep -q "Unable to set comm state" ZQCOMDBG; then fail "the line was refused"; fi
if grep -q "4111111111111111\|5500000000000004" ZQCOMDBG; then fail "card number in the trace"; fi
# Settled: the data file holds its date line only, the batch and its "ST" record are archived,
# and the counter has moved on by one.
[ "$(tr -d '\r' < VANDRELC.000)" = "\"$today\"" ] || fail "the data file not rolled"
archive=$(archives)
[ "$(wc -w <<<"$archive")" = 1 ] || fail "not one archive: $archive"
for record in '"C1","5500000000000004","2712","25.00"' '"C1","4111111111111111","3001","3.00"' \
  '"ST","28.00","2"'; do
  [ "$(grep -c -- "$record" "$archive")" = 1 ] || fail "$record not archived once"
done
[ "$(counter)" = 001 ] || fail "counter $(counter), not 001"
first=$(cat "$archive")

# The next day's run on the same data: a new batch, settled with the next counter.
start_host --calls "$calls" --log hostsim.log
run '"I1","-XF"' '"C1","4111111111111111","0130","4.00"' '"ST"'
stop_host
grep -q "answer: Y123456" <<<"$out" || fail "second run: the sale not approved"
[ "$(grep "answer:" <<<"$out" | tail -1 | cut -c11-14)" = Y00B ] || fail "second run not settled"
[ "$(counter)" = 002 ] || fail "second run: counter $(counter), not 002"
[ "$(tr -d '\r' < VANDRELC.000)" = "\"$today\"" ] || fail "second run: the data file not rolled"
grep -qF -- "$first" <<<"$(cat $(archives))" || fail "the first batch's archive not kept"
grep -q '"4.00"' $(archives) || fail "the second batch not archived"
echo "two sales approved and settled"
