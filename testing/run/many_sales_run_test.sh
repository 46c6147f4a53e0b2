#!/usr/bin/env bash
# A merchant's day on one line, checked through the request driver against the simulated host on
# a pseudo-terminal: many sales in one engine load, each its own call on COM1, then more in a
# second load, while the calls end in turn as `zov-hostsim --calls` says.
#
#   many_sales_run_test.sh HOSTSIM DRIVER DATA CALLS SALES SECOND EXPECTED
#
# CALLS is the simulator's --calls list; SALES sales go in the first load and SECOND in the
# second; EXPECTED is the answers of all of them in order, one letter a sale (Y approved, N not
# answered), repeated as needed. Every approval must be in the data file, in order, its item
# counted on from the last one across the loads.
set -euo pipefail
hostsim=$1 driver=$2 data=$3 calls=$4 sales=$5 second=$6 expected=$7
. "$(dirname "$0")/run_support.sh"
start_host --calls "$calls" --log hostsim.log

fail() {
  echo "FAIL: $1"
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
  host=
  tail -n 80 hostsim.log 2>/dev/null || true
  tail -n 80 ZQCOMDBG 2>/dev/null || true
  exit 1
}

# Sale n: two cards in turn, amounts 1.00, 2.00, ... so that each record is told apart.
sale() {
  if [ $(($1 % 2)) = 1 ]; then echo "\"C1\",\"4111111111111111\",\"1227\",\"$1.00\"";
  else echo "\"C1\",\"5500000000000004\",\"1227\",\"$1.00\""; fi
}
requests() {  # first last
  local n
  for ((n = $1; n <= $2; n++)); do sale "$n"; done
}

mapfile -t first < <(requests 1 "$sales")
out1=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' "${first[@]}") || fail "first load: driver failed"
mapfile -t more < <(requests $((sales + 1)) $((sales + second)))
out2=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' "${more[@]}") || fail "second load: driver failed"

# The answers, in order, as letters.
got=$(printf '%s\n%s\n' "$out1" "$out2" | sed -n 's/^  answer: //p' | sed '/^$/d' |
  while read -r answer; do case $answer in Y123456) printf Y ;; "NNO ANSWER") printf N ;; *) printf '?' ;; esac; done)
total=$((sales + second))
want=
while [ ${#want} -lt $total ]; do want=$want$expected; done
want=${want:0:$total}
[ "$got" = "$want" ] || fail "answers $got, expected $want"

# Each approved sale is recorded with its answer line, in order.
approved=$(tr -cd Y <<<"$want" | wc -c)
records=$(grep -c '"AUTHORIZATION 00123456"' VANDRELC.000 || true)
[ "$records" = "$approved" ] || fail "$records approvals recorded, expected $approved"
n=0 i=0
for ((n = 1; n <= total; n++)); do
  [ "${want:n-1:1}" = Y ] || continue
  i=$((i + 1))
  line=$(grep -n "^$(sale "$n" | sed 's/"1227"/"2712"/; s/[.]/[.]/g')" VANDRELC.000 | head -1 | cut -d: -f1)
  [ -n "$line" ] || fail "sale $n not recorded"
  item=$(printf %06d "$i")
  sed -n "$((line + 1))p" VANDRELC.000 |
    grep -q "\"AUTHORIZATION 00123456\",\"A${n}00\",\"\",\"$item\"" ||
    fail "sale $n has no answer line with item $item"
done
if grep -q "Unable to set comm state" ZQCOMDBG; then fail "the line was refused"; fi
echo "$approved of $total sales approved on one line"
