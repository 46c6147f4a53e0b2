#!/bin/sh
# A settlement asked for over DDE runs on a line of the client's own: OrlenClient is the child of
# orlen-agencysim, which plays the processor on COM1 (a pseudo-terminal), and is logged on to
# orlen-hubpeer:  client_dde_settle_test.sh CLIENT PLUGIN HUBPEER PROFILE ORLEN_DDE AGENCYSIM
# A Return/Credit that needs no authorization is stored over DDE; Settle then sends the batch
# record on the line; while the processor withholds its answer (until "GO" comes on the line) a
# further request is answered from the station's state without work; then the settlement
# answers with the settle reply packet.
set -u
client=$1 plugin=$2 peer=$3 profile=$4 dde=$5 agencysim=$6
root=$(mktemp -d)
trap 'kill $peerpid 2>/dev/null; kill $simpid 2>/dev/null; rm -rf "$root"' EXIT
peerpid= simpid=
fail() { echo "FAILED: $*"; echo "--- client"; cat "$root/client.err" 2>/dev/null; echo "--- peer"; cat "$root/peer.log" 2>/dev/null; echo "--- line"; cat "$root/line.log" "$root/sim.err" 2>/dev/null; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_DDE_DIR="$root/names"

cat > "$root/rules" <<'RULES'
on KifaIA000000\tLOGON
  send KifaIA000000\tOPTIONS\tTRANSOK\tSETTLEOK\t\x1e
  send KifaRA000000\tLOGON\t\x1e
on KifaID002031\t0\t1\t
  send KifaRD002031\tBNUM=12\tBNAM=Front~12.TRX\tBSTA=1\tBCIT=0\tBCAM=0.00\t\x1e
on KifaID002011\t1\t
  send KifaRD002011\tEOF\x1e
RULES
"$peer" "$root/rules" > "$root/peer.log" 2>&1 &
peerpid=$!
port=
for i in $(seq 100); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$root/peer.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the peer gave no port"

mkdir -p "$root/run" && cp "$plugin" "$root/run/"
ln "$client" "$root/run/OrlenClient" 2>/dev/null || cp "$client" "$root/run/OrlenClient"
export ZOV_REGISTRY_ROOT="$root/registry"
"$profile" NetworkID port "$port" NetworkID IPAddr 127.0.0.1 || fail "profile"
cd "$root/run" && touch Setup.orl
"$agencysim" --log "$root/line.log" see=KifaIS002031 see=GO \
  'send=KifaRS002031{09}BNUM=12{09}BNAM=Front~12.TRX{09}BSTA=3{09}BCIT=1{09}BCAM=1.00{1E}' \
  -- ./OrlenClient -nologo 2> "$root/client.err" > "$root/sim.err" &
simpid=$!
waitfor() { for i in $(seq 300); do grep -q "$1" "$2" && return 0; kill -0 $simpid 2>/dev/null || return 1; sleep 0.1; done; return 1; }
waitfor '< KifaID002011\\t1\\t' "$root/peer.log" || fail "no batch download"
for i in $(seq 100); do [ -S "$root/names/orlenta" ] && break; sleep 0.1; done

stored=$("$dde" Orlenta AuthorizeTransaction 'KifaIT002011\tTYPE=RC\tPANN=4111111111111111\tEXPD=1230\tAMNT=1.00\tMRCH=\tSEQN=\tAUTH=\tSTAT=1\x1e')
case "$stored" in
  "$(printf 'KifaIT002011\tTYPE=RC\tPANN=411111******1111\tEXPD=1230\tAMNT=1.00')"*) ;;
  *) fail "the credit: '$stored'" ;;
esac
"$dde" Orlenta Settle 'KifaIS001011\t\x1e' > "$root/settled" &
settlepid=$!
# The settlement waits on the line once the program holds COM1 open.
pid=$(pgrep -P $simpid)
com1=$(tr '\0' '\n' < /proc/$pid/environ | sed -n 's/^ZOV_SERIAL_COM1=//p')
[ -n "$com1" ] || fail "no COM1 for the program"
for i in $(seq 300); do
  ls -l /proc/$pid/fd 2>/dev/null | grep -q -- "-> $com1\$" && break
  sleep 0.1
done
meanwhile=$("$dde" Orlenta AuthorizeTransaction 'KifaIT002011\tTYPE=RC\tPANN=4111111111111111\tEXPD=1230\tAMNT=2.00\tMRCH=\tSEQN=\tAUTH=\tSTAT=1\x1e')
case "$meanwhile" in
  "$(printf 'KifaRS001011\t')"*) ;;
  *) fail "the request during the settlement was processed: '$meanwhile'" ;;
esac
# The line's far end reads what is written to its near end.
printf GO > "$com1"
wait $settlepid
settled=$(cat "$root/settled")
case "$settled" in
  "$(printf 'KifaRS001011\tBNUM=12\tBNAM=Front~12.TRX\tBSTA=')"*) ;;
  *) fail "the settlement's answer: '$settled'" ;;
esac
[ -n "$pid" ] && kill -TERM $pid
wait $simpid
status=$?
simpid=
[ $status = 0 ] || fail "agencysim: exit $status"
grep -q 'KifaIS002031' "$root/line.log" || fail "the batch record did not cross the line"
echo "client dde settle runs passed"
