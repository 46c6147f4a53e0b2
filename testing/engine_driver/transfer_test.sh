#!/bin/bash
# The driver's transfer sends a file on COM1 to the scripted host's file receiver: started with
# "C" or NAK, a refused block sent again, the receiver giving up with two CAN at the start or
# with a burst of CAN after a block. The
# host checks every block's CRC and writes what it received, which must be the file as it stands.
set -u
agencysim=$1 driver=$2 plugin=$3
failures=0
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$plugin" "$folder"/
mkdir "$folder/received"
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 7 + 3) % 256 for i in range(300)))' \
    >"$folder/REPORT.DAT"
printf 'short\n' >"$folder/NOTE.TXT"

fail() { echo "FAIL $*"; failures=$((failures + 1)); }

run() {  # name, file, expected output, -- host steps
    local name=$1 file=$2 expected=$3
    shift 3
    rm -f "$folder/received/$file" "$folder/record"
    local out
    out=$(cd "$folder" && "$agencysim" --record record --files received "$@" -- \
        "$driver" . 7 transfer "$file" 2>&1; echo "exit: $?"; cat record 2>/dev/null)
    if [ "$out" != "$expected" ]; then
        fail "$name:"; echo "$out"; echo "--- expected:"; echo "$expected"
    elif [[ "$expected" == *"bytes): sent"* ]] && ! cmp -s "$folder/$file" "$folder/received/$file"; then
        fail "$name: the host received other bytes"
    else
        echo "ok   $name"
    fi
}

run "a receiver starting with C" REPORT.DAT "transfer of REPORT.DAT (300 bytes): sent
progress: Holding for Start...
progress: Successful Start
progress: Sending Block #1
progress: Sending Block #2
progress: Sending Block #3
progress: File transfer completed
progress: Holding for Start...
progress: Successful Start
exit: 0
file REPORT.DAT, 300 bytes" receive
[ "$(stat -c %a "$folder/received/REPORT.DAT" 2>/dev/null)" = 600 ] ||
    fail "the received file is not owner-only"
run "a receiver starting with NAK that refuses block 1 once" NOTE.TXT "transfer of NOTE.TXT (6 bytes): sent
progress: Holding for Start...
progress: Successful Start
progress: Sending Block #1
progress: File transfer completed
progress: Holding for Start...
progress: Successful Start
exit: 0
file NOTE.TXT, 6 bytes" receive=NAK,nak=1
run "two CAN at the start" NOTE.TXT "transfer of NOTE.TXT (6 bytes): failed
progress: Holding for Start...
progress: Network Host is cancelling transmission
exit: 1" "send={CAN}{CAN}"
run "a receiver giving up after block 1" REPORT.DAT "transfer of REPORT.DAT (300 bytes): failed
progress: Holding for Start...
progress: Successful Start
progress: Sending Block #1
progress: Network Host is cancelling transmission
exit: 1
file REPORT.DAT cancelled by the receiver at block 1" receive=cancel=1

[ $failures = 0 ] && echo "transfer runs passed"
exit $failures
