#!/usr/bin/env bash
# A call that goes before the host answers, while the line keeps its carrier signal up: only the
# modem's NO CARRIER says so. The request driver in a process of its own against the simulated
# host on a pseudo-terminal, with the set file's answer wait at ten minutes: the sale is answered
# as not answered at once, and the next sale on the same line is approved.
set -euo pipefail
hostsim=$1 driver=$2 data=$3
. "$(dirname "$0")/run_support.sh"
fail() { echo "FAIL: $1"; echo "$out"; tail -n 40 ZQCOMDBG 2>/dev/null || true; exit 1; }
out=
# The answer wait: the third field of the communication line, in seconds.
sed -i '10s/^"1","ATZ~ATDT","N","60",/"1","ATZ~ATDT","N","600",/' VANDRELL.SET
grep -q '^"1","ATZ~ATDT","N","600",' VANDRELL.SET || fail "set file not edited"
start_host --calls nocarrier,caller --log hostsim.log
out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' '"C1","4111111111111111","1227","1.00"' \
    '"C1","5500000000000004","1227","2.00"' 2>&1) || true
answers=$(sed -n 's/^  answer: //p' <<<"$out" | sed '/^$/d' | paste -sd '|')
[ "$answers" = "NNO ANSWER|Y123456" ] || fail "answers $answers"
grep -q "NO CARRIER" ZQCOMDBG || fail "the trace does not show the modem's NO CARRIER"
if grep -q timewait ZQCOMDBG; then fail "the engine waited out its answer wait"; fi
echo "call without carrier answered at once"
