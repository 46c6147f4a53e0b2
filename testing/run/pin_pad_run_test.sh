#!/usr/bin/env bash
# A debit sale with a PIN pad of kind 4 ("D") on COM2, driven from outside: the request driver
# in a process of its own, the simulated host on COM1 and the simulated pad on COM2, each on a
# pseudo-terminal. The pad sends its card only once it was put into card-read mode; the sale
# takes the pad's PIN block, has the amount confirmed and is approved. With KEY, the working key
# of the card's processor (message 558) is KEY: a 17th character selects the master key first.
# Usage: pin_pad_run_test.sh HOSTSIM DEVICESIM DRIVER DATA [KEY]
set -euo pipefail
hostsim=$1 devicesim=$2 driver=$3 data=$4 key=${5:-}
work=$(mktemp -d)
peers=()
trap 'for p in "${peers[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
# The pad: port "2" and device letter "D" on the communication line.
sed -i 's/"0","0","N","","","N"/"0","0","N","2","D","N"/' VANDRELL.SET
grep -q '"2","D"' VANDRELL.SET || { echo "FAIL: no pad line in the set file"; exit 1; }
master=
if [ -n "$key" ]; then
    sed -i "s/^558,\"\"/558,\"$key\"/" VANDRELL.MSG
    grep -q "^558,\"$key\"" VANDRELL.MSG || { echo "FAIL: no key in the message file"; exit 1; }
    [ ${#key} -le 16 ] || master="
< 08${key:16:1}"
fi
# Each peer prints its line's path once it is ready; a FIFO waits for exactly that (or for the
# peer's end, which gives an empty path). start NAME COMMAND... sets path.
path=
start() {
    local name=$1
    shift
    mkfifo "$name.line"
    "$@" > "$name.line" &
    peers+=($!)
    path=
    read -r path < "$name.line" || true
    [ -n "$path" ] || { echo "FAIL: the simulated $name did not start"; exit 1; }
}
block=ABCDEFGHIJKLMNOPQRSTUVWXYZ  # the 26 characters a kind-4 pad gives as its PIN block
start host "$hostsim"
host=$path
start pad "$devicesim" --card '71.;4111111111111111=2512101000000?' --after 70 "71.00$block" \
    --after Z42 'Z43#' --log pad.log
pad=$path
out=$(ZOV_SERIAL_COM1=$host ZOV_SERIAL_COM2=$pad "$driver" '"I1","-XF"' '"D1","12.50"')
for p in "${peers[@]}"; do kill "$p"; wait "$p" || true; done
peers=()
fail() { echo "FAIL: $1"; echo "$out"; cat pad.log; exit 1; }
grep -q "answer: Y123456" <<<"$out" || fail "the sale was not approved"
fs=$'<1C>'
expected="< 72
< Q40
< Q1
> 71.;411111******1111=251210***0000?
< Q41$master
< 704111********1111${fs}CDEBIT PURCHASE
> 71.00$block
< 72
< Z2<1A>AMOUNTDEBIT PURCHASE
< Z42255
> Z43#
< Q2
< 72"
[ "$(cat pad.log)" = "$expected" ] || fail "the pad's exchange differs"
# The record keeps of the track what the settlement reads of it: the account and the expiry.
grep -q '^"D1","12.50",.*"4111111111111111=2512"' VANDRELC.000 || fail "no sale record"
if grep -q "$block" VANDRELC.000 ZQCOMDBG; then fail "the PIN block was kept"; fi
if grep -rq "2512101000000" .; then fail "the whole track 2 was kept"; fi
echo "debit sale approved"
