#!/usr/bin/env bash
# What `make run` does, checked: the simulated host on a pseudo-terminal, COM1 mapped to it, "I1"
# with trace level 2 and the sale through the request driver; the sale approved and recorded, the
# exchange traced without the card number, and no host left running.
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
out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' '"C1","4111111111111111","1227","1.00"')
kill "$host"
wait "$host" || true
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }
grep -q "answer: Y123456" <<<"$out" || fail "no approval"
grep -q '^"C1","4111111111111111","2712","1.00",' VANDRELC.000 || fail "no sale record"
grep -q '"AUTHORIZATION 00123456","A100","","000001"' VANDRELC.000 || fail "no answer line"
grep -q "SEND MESSAGE:" ZQCOMDBG || fail "no exchange in the trace"
if grep -q "4111111111111111" ZQCOMDBG; then fail "card number in the trace"; fi
if kill -0 "$host" 2>/dev/null; then fail "host still running"; fi
echo "sale approved"
