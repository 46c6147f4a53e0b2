#!/bin/sh
# The capture of an approved order, in a run of gateway_session.sh (its environment: TOOLS,
# SERVICE_PORT):
#   gateway_capture.sh ORDER BATCH
# sends MSGWORKER a capture request (type 10: 2 the order, 4 its amount as approved, 19 the
# batch) and prints its reply, then the order's rows. Exit status: 0 when the reply is type 51
# with 23 "0".
set -u
order=$1 batch=$2
case $order in
  '' | *[!A-Za-z0-9]*) echo "gateway_capture.sh: the order must be letters and digits"; exit 1 ;;
esac
amount=$(echo "SELECT nAmount FROM jlt_order WHERE stOrderID = '$order' AND snJLTStatus = 1 ORDER BY rowid DESC LIMIT 1;" |
  isql -b -d, JltDB)
[ -n "$amount" ] || { echo "gateway_capture.sh: $order has no approved order"; exit 1; }
echo "capture of $order (type 10, amount $amount, batch $batch):"
reply=$("$TOOLS/testing/jlt_request/zov-jlt-request" "$SERVICE_PORT" 10 "2=$order" "4=$amount" \
  "19=$batch")
status=$?
printf '%s\n' "$reply" | sed "s/^/  /"
echo "rows of $order (jlt_order.snJLTStatus, set_trans.snJLTStatus, set_trans.mNetCapAmt):"
echo "SELECT o.snJLTStatus, t.snJLTStatus, t.mNetCapAmt FROM jlt_order o JOIN set_trans t ON t.abyLocalID_M = o.abyLocalID_M WHERE o.stOrderID = '$order' ORDER BY o.rowid DESC LIMIT 1;" |
  isql -b -d, JltDB | sed "s/^/  /"
[ $status -eq 0 ] || exit 1
printf '%s\n' "$reply" | grep -q '^reply type 51$' && printf '%s\n' "$reply" | grep -q '^ *23=0$'
