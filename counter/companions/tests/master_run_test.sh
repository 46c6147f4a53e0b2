#!/bin/sh
# The master station's request-file processor as a user starts it: "-A" under a virtual display
# in a copy of the sample installation, on the real engine with the simulated host on its modem
# line. It must initialise the engine and have it answer the request directory at its interval,
# and on SIGTERM close as its close box does (settings saved, exit 0). With SALE=1 a sale is
# handed to the payment control, which must get the engine's answer and the host's approval.
# Arguments: ZOVMLT32, the sample installation, the simulated host, the payment control's driver,
# the payment control's library.
# Started under testing/with_display.sh, which gives it a display of its own.
set -eu
program=$1 sample=$2 hostsim=$3 driver=$4 library=$5
work=$(mktemp -d)
host=
cleanup() {
  [ -z "$host" ] || kill "$host" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/install" "$work/registry" "$work/run" "$work/locks"
mkdir -m 770 "$work/req"
cp "$sample"/* "$work/install/"
printf 'InitializationString=-XF\r\nRequestDirectory=%s\r\nInterval=1\r\n' "$work/req" \
  > "$work/install/zovmlt32.ini"
export ZOV_BOXES=stderr ZOV_REGISTRY_ROOT="$work/registry" XDG_RUNTIME_DIR="$work/run"
export ZOV_REQUEST_NUMBER_DIR="$work/locks" ASAN_OPTIONS=detect_leaks=0

mkfifo "$work/hostsim.line"
"$hostsim" > "$work/hostsim.line" &
host=$!
port=
read -r port < "$work/hostsim.line" || true
[ -n "$port" ] || { echo "FAIL: the simulated host did not start"; exit 1; }
export ZOV_SERIAL_COM1="$port"

cat > "$work/session.sh" <<'SESSION'
set -u
cd "$WORK/install"
"$PROGRAM" -A 2> "$WORK/stderr" &
pid=$!
waitfor() {  # a condition, tenths of a second
  for _ in $(seq 1 "$2"); do
    if sh -c "$1" 2>/dev/null; then return 0; fi
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
waitfor 'xwininfo -root -tree | grep -q "VANDRELL Multi-User Request File Processor"' 600 ||
  { echo "no processor window"; cat "$WORK/stderr"; kill $pid; exit 1; }
# A second start raises the first and ends at once.
"$PROGRAM" -A || { echo "second instance: status $?"; kill $pid; exit 1; }
kill -0 $pid || { echo "the first instance ended"; exit 1; }
# Two passes of "M0" after the initialisation, one a second.
waitfor '[ "$(grep -c "PGMS\$m" ZQCOMDBG)" -ge 2 ]' 600 ||
  { echo "the request directory is not being processed"; cat "$WORK/stderr"; kill $pid; exit 1; }
if [ "${SALE:-0}" = 1 ]; then
  "$DRIVER" register="$LIBRARY" Req_Dir="$WORK/req" Merch_Code=M1 CC_Number=4111111111111111 \
    CC_Exp_Year=28 CC_Exp_Month=12 Order_Total=12.5 call=SubmitSaleTx > "$WORK/sale" 2>&1
fi
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; cat "$WORK/stderr"; exit 1; }
SESSION
WORK=$work PROGRAM=$program DRIVER=$driver LIBRARY=$library sh "$work/session.sh"

printf 'InitializationString=-XF\r\nRequestDirectory=%s\\\r\nInterval=1\r\n' "$work/req" \
  | cmp -s - "$work/install/zovmlt32.ini" || { echo "FAIL: settings not saved"; exit 1; }
if [ "${SALE:-0}" = 1 ]; then
  grep -q "^SubmitSaleTx: 0" "$work/sale" || { echo "FAIL: sale"; cat "$work/sale"; exit 1; }
  grep -q "^ZOVAns = ." "$work/sale" || { echo "FAIL: no answer"; cat "$work/sale"; exit 1; }
  grep -q "^Approval_Code = ." "$work/sale" || { echo "FAIL: no approval"; cat "$work/sale"; exit 1; }
  # The engine keeps the taken request (the card in it) as VANDRELL.TKN: every file left that
  # holds the card is its owner's alone, whatever mode the control gave the request.
  [ -f "$work/install/VANDRELL.TKN" ] || { echo "FAIL: no request copy"; ls -l "$work/install"; exit 1; }
  kept="$work/install/VANDRELL.TKN $(grep -rl 4111111111111111 "$work/install" "$work/req" || true)"
  for file in $kept; do
    mode=$(stat -c %a "$file")
    [ "$mode" = 600 ] || { echo "FAIL: $file (mode $mode) holds the card"; exit 1; }
  done
fi
echo "master run passed"
