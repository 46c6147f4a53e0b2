#!/usr/bin/env bash
# A settlement in a process of its own: the sample installation with processor "0" settling its
# card lines and a batch of three sales, "I1" and "ST" through the request driver against the
# simulated host on a pseudo-terminal. The line is opened as the installation says (its
# settlement rows' speed: 2400 baud); every record goes out, the host's acknowledgements
# are taken, and the batch is settled with its "ST" record.
set -euo pipefail
hostsim=$1 driver=$2 data=$3
. "$(dirname "$0")/run_support.sh"
sed -i '0,/"Y","Y","","N"/s//"Y","Y","","L"/' VANDRELL.SET
today=$(date +%m-%d-%Y)
sale() {
  printf '"C1","4111111111111111","1227","%s"%s\r\n' "$1" "$(printf ',""%.0s' $(seq 18))"
  printf '"%s","10:00:00","AUTHORIZATION 00123456","A100","","000001"\r\n' "$today"
}
{ printf '"%s"\r\n' "$today"; sale 1.00; sale 2.50; sale 10.00; } > VANDRELC.000
start_host --calls settle0 --log hostsim.log
out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' '"ST"')
kill "$host"
wait "$host" || true
host=
fail() { echo "FAIL: $1"; echo "$out"; cat hostsim.log ZQCOMDBG 2>/dev/null || true; exit 1; }
grep -q "answer: Y00B000001" <<<"$out" || fail "not settled"
grep -q "Baud: 2400" ZQCOMDBG || fail "the line not opened at the installation's speed"
grep -q "receive_batch: ok" hostsim.log || fail "the host did not take every record"
grep -q "SEND MESSAGE:{STX}DATAF0021" ZQCOMDBG || fail "no header and details"
grep -q "SEND MESSAGE:{STX}DATAF0033" ZQCOMDBG || fail "no closing record"
[ "$(tr -d "\r" < VANDRELC.000)" = "\"$today\"" ] || fail "the batch file keeps records"
settled=$(cat VANDRELC.[0-9][0-9][0-9] | grep -v '^"'"$today"'"' || true)
for amount in '"1.00"' '"2.50"' '"10.00"' '"ST"'; do
  [ "$(grep -c -- "$amount" <<<"$settled")" = 1 ] || fail "$amount not settled once"
done
echo "settlement approved"
