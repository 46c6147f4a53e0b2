#!/usr/bin/env bash
# HubPay registered and loaded by its ProgID, as a store's pipeline loads it, runs an order
# against a hub stand-in: the record the stand-in received and the code the order form got; then
# the same order with the hub gone is denied.
#   hubpay_driver_test.sh DRIVER LIBRARY HUBPEER
set -euo pipefail
driver=$1 library=$2 peer=$3
work=$(mktemp -d)
peerpid=
trap 'kill $peerpid 2>/dev/null || true; rm -rf "$work"' EXIT
export ZOV_REGISTRY_ROOT=$work/registry
fail() { echo "FAIL: $1"; echo "$out"; cat "$work/peer.log"; exit 1; }
printf 'on KifaIT002011\\tTYPE=NA\n  send KifaRT002011\\tAUTH=654321\\tSTAT=1\\x1e\n' > "$work/rules"
"$peer" "$work/rules" > "$work/peer.log" 2>&1 &
peerpid=$!
port=
for i in $(seq 100); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/peer.log")
  [ -n "$port" ] && break
  sleep 0.1
done
order=(order:_cc_number=5500000000000004 order:_cc_expmonth=3 order:_cc_expyear=2001
       order:_total_total=2500 order:_tax_total=125 order:_shipping_total=0)
out=$("$driver" register="$library" progid=HubPay.HubPay SrvrPort="$port" SrvrIPName=127.0.0.1 \
      StoreName=WEB "${order[@]}" execute)
grep -q "^register: 0" <<<"$out" || fail "not registered"
grep -q "^execute: 0 level 1" <<<"$out" || fail "not authorized"
grep -q "^order _payment_auth_code = 654321$" <<<"$out" || fail "no authorization code"
grep -qF '< KifaIT002011\tTYPE=NA\tPANN=5500000000000004\tEXPD=0301\tAMNT=25.00\tTAXA=1.25\tTIPA=0.00\tMRCH=WEB\x1e' \
  "$work/peer.log" || fail "the record sent"
kill $peerpid; wait $peerpid 2>/dev/null || true; peerpid=
out=$("$driver" progid=HubPay.HubPay SrvrPort="$port" SrvrIPName=127.0.0.1 "${order[@]}" execute)
grep -q "^execute: 1 level 3" <<<"$out" || fail "an unreachable hub not refused"
grep -q "^order _payment_auth_code = denied$" <<<"$out" || fail "not denied"
echo "hubpay driver test passed"
