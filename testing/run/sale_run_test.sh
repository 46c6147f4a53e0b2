#!/usr/bin/env bash
# What `make run` does, checked: the simulated host on a pseudo-terminal, COM1 mapped to it, "I1"
# with trace level 2 and the Makefile's two sales through the request driver, one call each on
# the same line; both approved and recorded, the exchanges traced without the card numbers, and
# no host left running.
set -euo pipefail
hostsim=$1 driver=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
# The host prints its line's path once it is ready; reading it through a FIFO waits for exactly
# that (or for the host's end, which gives an empty path).
mkfifo hostsim.line
"$hostsim" > hostsim.line &
host=$!
port=
read -r port < hostsim.line || true
[ -n "$port" ] || { echo "FAIL: the simulated host did not start"; exit 1; }
out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' '"C1","5500000000000004","1227","25.00"' \
  '"C1","4111111111111111","0130","3.00"')
kill "$host"
wait "$host" || true
fail() { echo "FAIL: $1"; echo "$out"; cat ZQCOMDBG 2>/dev/null || true; exit 1; }
[ "$(grep -c "answer: Y123456" <<<"$out")" = 2 ] || fail "not two approvals"
if grep -q "NO ANSWER" <<<"$out"; then fail "a sale not answered"; fi
# The date line and two records of two lines each, the items counted from 1.
[ "$(wc -l < VANDRELC.000)" = 5 ] || fail "not the date line and two records"
sed -n 2p VANDRELC.000 | grep -q '^"C1","5500000000000004","2712","25.00",' || fail "no first sale"
sed -n 3p VANDRELC.000 | grep -q '"AUTHORIZATION 00123456","A2500","","000001"' ||
  fail "no first answer line"
sed -n 4p VANDRELC.000 | grep -q '^"C1","4111111111111111","3001","3.00",' || fail "no second sale"
sed -n 5p VANDRELC.000 | grep -q '"AUTHORIZATION 00123456","A300","","000002"' ||
  fail "no second answer line"
[ "$(grep -c "SEND MESSAGE:" ZQCOMDBG)" = 2 ] || fail "not two exchanges in the trace"
if grep -q "Unable to set comm state" ZQCOMDBG; then fail "the line was refused"; fi
if grep -q "4111111111111111\|5500000000000004" ZQCOMDBG; then fail "card number in the trace"; fi
if kill -0 "$host" 2>/dev/null; then fail "host still running"; fi
echo "two sales approved"
