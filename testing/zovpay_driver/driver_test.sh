#!/usr/bin/env bash
# The driver registers the control, loads it by ProgID and reports refusals; a request nobody
# answers is not started here (its waits run on the real clock).
set -euo pipefail
driver=$1 library=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZOV_REGISTRY_ROOT=$work/registry ZOV_REQUEST_NUMBER_DIR=$work/locks
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }
out=$("$driver" register="$library" Merch_Code=M1 Merch_Code= AVS_Mode=7 Bill_To_St=x call=SubmitSaleTx)
grep -q "^register: 0" <<<"$out" || fail "not registered"
grep -q "^set Merch_Code: -1026" <<<"$out" || fail "empty merchant code taken"
grep -q "^Merch_Code = M1$" <<<"$out" || fail "old merchant code lost"
grep -q "^SubmitSaleTx: -1031" <<<"$out" || fail "sale without a request directory"
grep -q "^error: ZOV-1031 The request directory cannot be an empty string." <<<"$out" ||
  fail "no error description"
# Registered once, it loads without registering again; a pipeline order with a total of 0.
out=$("$driver" Req_Dir="$work" Tran_Code=C1 Merch_Code=12 order:_cc_number=4111111111111111 \
      order:_cc_expyear=2028 order:_cc_expmonth=12 order:_total_total=0 execute)
grep -q "^execute: -1014 level 3" <<<"$out" || fail "total of 0 not refused"
grep -q "^error: ZOV-1014 Order total too small. Order amount: 0.00" <<<"$out" || fail "no reason"
[ -z "$(ls "$work" | grep -v -e registry -e locks)" ] || fail "a file was written"
echo "driver test passed"
