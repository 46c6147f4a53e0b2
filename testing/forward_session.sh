#!/bin/sh
# The store-and-forward server in test mode on a run folder, for the Makefile's trial runs:
#   forward_session.sh BUILD_DIR STORE_NAME NAME COMMAND
# lays out BUILD_DIR/run-forward when missing (registry hives, the data source "TessaroDB" on
# tessaro.db with its tables, the event-log file, the server's files), starts Tessaro -debug in it,
# waits for it to take transactions, lists it for STORE_NAME (the demonstration merchant and store)
# on the port it took, runs COMMAND with sh in the folder (PORT set to that port, the folder's
# environment exported), then ends the server with SIGTERM. NAME is the target shown in messages.
# The exit status is COMMAND's when it fails, else the server's. An empty COMMAND keeps the server
# in the foreground for the user's own tills, its output shown, until Ctrl-C or SIGTERM; the
# stop's progress is shown to its end.
set -u
build=$1 store_name=$2 name=$3 command=$4
ready='Tessaro Server: Processing Transactions'
mkdir -p "$build/run-forward/registry" && chmod 700 "$build/run-forward" || exit 1
cd "$build/run-forward" || exit 1
umask 077
export ZOV_REGISTRY_ROOT="$PWD/registry" ZOV_DATA_DIR="$PWD" ODBCSYSINI="$PWD" \
  ODBCINI="$PWD/odbc.ini" ZOV_EVENTLOG_FILE="$PWD/events.log" ZOV_WINDOWS_DIR="$PWD" \
  ZOV_PROTECT_KEY_FILE="${ZOV_PROTECT_KEY_FILE:-$PWD/machine.key}"
../testing/forward_db/zov-forward-db "$PWD" || exit 1
../forward/server/tessaro/Tessaro -debug > tessaro.out 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Start-up replays statements kept from a lost database a second apart: give it its time.
i=0
while [ $i -lt 1200 ]; do
  grep -q "$ready" tessaro.out && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
  i=$((i + 1))
done
shown=$(wc -c < tessaro.out)
head -c "$shown" tessaro.out
grep -q "$ready" tessaro.out || { echo "make $name: Tessaro did not start"; exit 1; }
port=$(sed -n "s/.*$ready on port \([0-9]*\).*/\1/p" tessaro.out | head -1)
store="SOFTWARE\\Tessaro\\Store Information\\$store_name"
regtool=../testing/regtool/regtool
$regtool set HKLM "$store" "Merchant Number" sz 999999999911 &&
  $regtool set HKLM "$store" "Store Number" sz 0011 &&
  $regtool set HKLM "$store" "Server Address" sz 127.0.0.1 &&
  $regtool set HKLM "$store" "Server Port" dword "$port" || exit 1
if [ -z "$command" ]; then
  echo "make $name: Tessaro runs in $PWD, taking transactions on port $port for \"$store_name\" (merchant 999999999911, store 0011); Ctrl-C or SIGTERM stops it"
  # Started in the background of a shell without job control, the server and tail ignore the
  # terminal's Ctrl-C: the trap stops the server, and tail shows the stop until it ends.
  trap 'kill -TERM "$server" 2>/dev/null' INT TERM
  tail -c +$((shown + 1)) -f --pid="$server" tessaro.out &
  tailer=$!
  while kill -0 "$server" 2>/dev/null; do
    wait "$server"
    status=$?
  done
  # A wait cut short by the trap leaves the status to a wait that finds the server ended.
  wait "$server" 2>/dev/null
  again=$?
  [ $again -ne 127 ] && status=$again
  wait "$tailer" 2>/dev/null
  trap - EXIT
  echo "Tessaro -debug ended with exit status $status"
  exit $status
fi
PORT=$port sh -c "$command"
result=$?
kill -TERM "$server"
wait "$server"
status=$?
trap - EXIT
echo "Tessaro -debug ended with exit status $status"
[ $result -ne 0 ] && exit $result
exit $status
