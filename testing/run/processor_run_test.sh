#!/usr/bin/env bash
# One request as a user sends it: the request driver in a process of its own against the
# simulated host on a pseudo-terminal, in a copy of the sample installation whose Visa line is
# switched to the case's processor. Usage: processor_run_test.sh HOSTSIM DRIVER DATA CASE
#   avs_v         "C5" with ZIP and street on V: the approval, then the address letter
#   avs_v_no_host the same with nothing on the line: declined, no I/O error
#   sequence_G    the host receives G's sequence number before the amount
#   sequence_y    the host receives y's sequence digits and sequence field
#   limit_c       an amount wider than c's amount field: declined, nothing recorded
set -euo pipefail
hostsim=$1 driver=$2 data=$3 case=$4
work=$(mktemp -d)
host=
cleanup() { [ -z "$host" ] || kill "$host" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
cp "$data"/* "$work"/
cd "$work"
fail() { echo "FAIL ($case): $1"; echo "$out"; [ ! -f received ] || cat received; exit 1; }

processor=V approval=
sale='"C1","4111111111111111","1227","1.00"'
avs='"C5","4111111111111111","1227","1.00","62701","100 MAIN STREET"'
case $case in
    avs_v | avs_v_no_host)
        # V puts the letter in column 45 of its reply.
        approval=$(printf '%-44sY' "AUTHORIZATION 00123456") request=$avs ;;
    sequence_G) processor=G request=$sale ;;
    sequence_y) processor=y request=$sale ;;
    limit_c) processor=c request='"C1","4111111111111111","1227","99999.00"' ;;
    *) echo "unknown case $case"; exit 2 ;;
esac
sed -i "3s/\"V\",\"V\",\"VISA\"/\"$processor\",\"$processor\",\"VISA\"/" VANDRELL.SET
grep -q "\"$processor\",\"$processor\",\"VISA\"" VANDRELL.SET || { echo "set file not edited"; exit 1; }

port=/nonexistent/COM1
if [ "$case" != avs_v_no_host ]; then
    mkfifo hostsim.line
    "$hostsim" --record received ${approval:+--approval "$approval"} > hostsim.line &
    host=$!
    port=
    read -r port < hostsim.line || true
    [ -n "$port" ] || { echo "FAIL: the simulated host did not start"; exit 1; }
fi
out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' "$request" 2>&1) || true
if [ -n "$host" ]; then
    kill "$host"
    wait "$host" || true
    host=
fi
answer=$(sed -n 's/^  answer: //p' <<<"$out" | tail -1)
if grep -qs "I/O error" ZQCOMDBG || grep -q "I/O error" <<<"$out"; then fail "I/O error"; fi
fs='{FS}'
case $case in
    avs_v)
        [ "$answer" = "Y123456Y " ] || fail "answer '$answer', not the approval and letter Y" ;;
    avs_v_no_host)
        [ "${answer:0:1}" = N ] || fail "answer '$answer' is no decline" ;;
    sequence_G)
        # "3", the sequence number and FS before the amount.
        grep -q "${fs}3000001${fs}01.00" received || fail "no sequence number before the amount" ;;
    sequence_y)
        # The amount block starts with the number's last four digits; the number follows it.
        grep -q "${fs}000100000000${fs}000001${fs}" received || fail "no sequence number" ;;
    limit_c)
        [ "${answer:0:1}" = N ] || fail "answer '$answer' is no decline"
        [ ! -s received ] || fail "something was sent"
        if grep -qs '"A' VANDRELC.000; then fail "an approved record"; fi ;;
esac
echo "case $case as its processor says"
