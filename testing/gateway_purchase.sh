#!/bin/sh
# One shopper's purchase at the web store, in a run of gateway_session.sh (its environment:
# TOOLS, WEB_PORT):
#   gateway_purchase.sh PAN ORDER-PROPERTY...
# CommerceLink registers the order (OrderID=..., ShopperID=..., SetSetUrl the web host's
# IIS2JLT) with MSGWORKER and writes the shopper's wake-up file; the wallet zov-setwallet then
# fetches it through IISNUDGE and pays with the card PAN; the order's rows follow. Exit status:
# the wallet's (0 approved, 2 declined).
set -u
pan=$1
shift
order= shopper=
for property; do
  case $property in
    OrderID=*) order=${property#OrderID=} ;;
    ShopperID=*) shopper=${property#ShopperID=} ;;
  esac
done
case $order in
  '' | *[!A-Za-z0-9]*) echo "gateway_purchase.sh: OrderID must be letters and digits"; exit 1 ;;
esac
echo "driver: CommerceLink1.CommerceLink1.1 $*"
"$TOOLS/testing/zovpay_driver/zov-zovpay-driver" register="$TOOLS/gateway/web/libCommerceLink.so" \
  progid=CommerceLink1.CommerceLink1.1 "$@" call=CommsWithJlt call=GenerateWakeup | sed "s/^/  /"
"$TOOLS/testing/setwallet/zov-setwallet" --pan "$pan" --order "$order" --shopper "$shopper" \
  "http://127.0.0.1:$WEB_PORT/IISNUDGE"
status=$?
echo "rows of $order (set_trans.szPAN, set_trans.snJLTStatus, jlt_order.snJLTStatus, szAuthRespCode, szAuthCode):"
echo "SELECT t.szPAN, t.snJLTStatus, o.snJLTStatus, a.szAuthRespCode, a.szAuthCode FROM jlt_order o JOIN set_trans t ON t.abyLocalID_M = o.abyLocalID_M LEFT JOIN set_trans_auth a ON a.abyXId = t.abyXId WHERE o.stOrderID = '$order' ORDER BY o.rowid DESC LIMIT 1;" |
  isql -b -d, JltDB | sed "s/^/  /"
exit $status
