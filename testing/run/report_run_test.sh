#!/usr/bin/env bash
# The batch report driven from outside: the request driver in a process of its own on a copy of
# the sample installation, its credit report naming its target ("HRD"), over a batch of three
# records of today; the 79- and 40-column reports compared byte for byte with what they must be
# (today's date and the time of the run stand as @DATE@, @MD@ and @TIME@).
set -euo pipefail
driver=$1 data=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
today=$(date +%m-%d-%Y)
fields() { printf '"%s"' "$1"; shift; for f in "$@"; do printf ',"%s"' "$f"; done; printf '\n'; }
empty=(); for _ in $(seq 17); do empty+=(""); done
{
    fields "$today"
    fields C1 4111111111111111 1227 1.00 0.00 "${empty[@]}"
    fields "$today" 09:15:02 "AUTHORIZATION 00123456" A100 "" 000001
    fields C1 5500000000000004 1128 12.34 0.00 "${empty[@]}"
    fields "$today" 10:20:30 "DECLINED BY THE CARD ISSUER -- CALL CENTER --" D100 "" 000002
    fields C1 4111111111111111 "1227^JONES/ANNA^" 7.50 1.50 "${empty[@]}"
    fields "$today" 11:45:59 "AUTHORIZATION 00654321" A100 "" 000003
} > VANDRELC.000
chmod 600 VANDRELC.000
out=$("$driver" '"I1"' '"RC","list79.txt"' '"RC","list40.txt 40"')
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }
for width in 79 40; do
    [ -f "list$width.txt" ] || fail "no $width-column report"
    sed -e "s/$today/@DATE@/g" -e "s/${today:0:5}/@MD@/g" \
        -e 's/TIME:[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/TIME:@TIME@/' "list$width.txt" > "got$width"
    cmp -s "$expected/report$width.txt" "got$width" ||
        { diff "$expected/report$width.txt" "got$width" || true; fail "the $width-column report differs"; }
done
echo "reports as laid out"
