#!/bin/sh
# Local programs on the running hub: OrlenHub is the child of orlen-agencysim, which plays North's
# processor behind a modem on COM1, approving each call with 123456, and South's TCP/IP host,
# approving with 654321. WS2 (127.0.0.2, sees every station's transactions) logs on and listens;
# a sale on the named pipe and one through DDE AuthorizeTransaction are each answered with their
# own approval, a DDE StoreTransaction with its stored record, a web order through HubPay (loaded
# by the store's driver, on WS1's address) for a card of South's gets its authorization code over
# South's permanent link, and WS2 is sent all four as layout-2011 records.
#   hub_local_links_test.sh HUB PLUGIN SETUP STATION ORLEN_DDE AGENCYSIM DRIVER HUBPAY SOUTH
set -u
hub=$1 plugin=$2 setup=$3 station=$4 dde=$5 agencysim=$6 driver=$7 hubpay=$8 south=$9
root=$(mktemp -d)
simpid= ws2pid=
trap 'kill $ws2pid 2>/dev/null; [ -s "$root/run/hub.pid" ] && kill $(cat "$root/run/hub.pid") 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAILED: $*"; for f in hub.out hub.err ws2.out sim.err; do echo "--- $f"; cat "$root/run/$f" 2>/dev/null; done; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_DDE_DIR="$root/dde" ZOV_PIPE_DIR="$root/pipes"
export ZOV_REGISTRY_ROOT="$root/registry"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port) primary=$(free_port) backup=$(free_port)
mkdir -p "$root/run" && cp "$plugin" "$south" "$root/run/" && cp "$hub" "$root/run/OrlenHub"
"$setup" "$root/run" $port $primary,$backup || fail "setup"
cd "$root/run"
"$agencysim" --dial 5551234 --record host-record --tcp $primary,$backup \
  expect 'answer=APPROVED{FS}123456' next expect 'answer=APPROVED{FS}123456' -- \
  sh -c 'echo $$ > hub.pid; exec ./OrlenHub' > hub.out 2> hub.err &
simpid=$!
for i in $(seq 300); do grep -q "<HUB READY>" hub.out 2>/dev/null && break; sleep 0.1; done
grep -q "<HUB READY>" hub.out || fail "the hub did not start"
"$station" --from 127.0.0.2 --port $port --wait 15000 'KifaIA000000\tLOGON\tWS2\x1e' > ws2.out 2>&1 &
ws2pid=$!
for i in $(seq 100); do grep -q "LOGON" ws2.out 2>/dev/null && break; sleep 0.1; done

sale='KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1e'
piped=$("$station" --pipe --wait 10000 "$sale")
case "$piped" in
  *AUTH=123456*) ;;
  *) fail "the pipe sale: '$piped'" ;;
esac
busy=$("$dde" Orlenta System Status)
[ "$busy" = "Ready" ] || fail "System Status: '$busy'"
topics=$("$dde" Orlenta System Topics)
[ "$topics" = "$(printf 'System\tGetBatches\tGetBatch\t\tAuthorizeTransaction\tStoreTransaction')" ] ||
  fail "System Topics: '$topics'"
authorized=$("$dde" Orlenta AuthorizeTransaction 'KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=5.00\tMRCH=M1\x1e')
case "$authorized" in
  *AUTH=123456*) ;;
  *) fail "the DDE sale: '$authorized'" ;;
esac
stored=$("$dde" Orlenta StoreTransaction 'KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=7.00\tMRCH=M1\x1e')
case "$stored" in
  KifaRT002011*) ;;
  *) fail "the stored transaction: '$stored'" ;;
esac
ordered=$("$driver" register="$hubpay" progid=HubPay.HubPay SrvrPort=$port SrvrIPName=127.0.0.1 \
  StoreName=M1 order:_cc_number=5500000000000004 order:_cc_expmonth=12 order:_cc_expyear=2028 \
  order:_total_total=2500 order:_tax_total=125 order:_shipping_total=0 execute)
case "$ordered" in
  *"order _payment_auth_code = 654321"*) ;;
  *) fail "the web order: '$ordered'" ;;
esac
for i in $(seq 100); do [ "$(grep -c '^KifaRT002011' ws2.out)" -ge 4 ] && break; sleep 0.1; done
[ "$(grep -c '^KifaRT002011' ws2.out)" -ge 4 ] || fail "WS2 was not sent all four"
grep -q 'AMNT=7.00.*STAT=0' ws2.out || fail "the stored transaction is not WS2's"
grep -rqa "Connection started - 127.0.0.1 : $primary" . || fail "South's link did not start"
kill -TERM $(cat hub.pid)
wait $simpid
status=$?
[ $status -eq 0 ] || fail "the hub or the host ended with $status"
grep -q '^tcp .*5500' host-record || fail "South's host did not get the web order"
echo "hub local links runs passed"
