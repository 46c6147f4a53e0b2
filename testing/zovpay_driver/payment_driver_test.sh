#!/usr/bin/env bash
# A script's view of the payment object: created by ProgID, properties set, an Execute against
# the server stand-in on loopback, the answer read back.
set -euo pipefail
driver=$1 library=$2 fwdsim=$3 regtool=$4 shopinfo=$5 yvauth=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZOV_REGISTRY_ROOT=$work/registry ZOV_WINDOWS_DIR=$work
log=
fail() { echo "FAIL: $1"; echo "$out"; echo "$log"; exit 1; }
cat > "$work/script" <<'END'
20|0|session=-1|0=00|1=PHONEY|2=APPROVAL PHONEY|3=000105|37=VISA|1003=001000000001
END
# The stand-in runs until its input closes; its first line names its port.
coproc SIM { "$fwdsim" "$work/script"; }
read -r listening <&"${SIM[0]}"
port=${listening#listening on }
key='SOFTWARE\Tessaro\Store Information\Web'
"$regtool" set HKLM "$key" "Merchant Number" sz 999999999911 >/dev/null
"$regtool" set HKLM "$key" "Store Number" sz 0011 >/dev/null
"$regtool" set HKLM "$key" "Server Address" sz 127.0.0.1 >/dev/null
"$regtool" set HKLM "$key" "Server Port" dword "$port" >/dev/null
out=
out=$("$driver" register="$library" progid=Tessaro.Payment StoreName=Web PurchaseAmount=19.99 \
      AccountNumber=4111111111111111 ExpirationMonth=12 ExpirationYear=2028 \
      call=ExecuteActivePurchase get=ApprovalCode get=AuthorizationResponseMessage \
      get=TransactionDate get=CardType get=YVSequenceNumber "call=YVGetReturnStatusMessage(1003)" \
      StoreName=Nope call=ExecuteActivePurchase)
grep -q "^register: 0" <<<"$out" || fail "not registered"
grep -q "^ExecuteActivePurchase: 0 = 0$" <<<"$out" || fail "purchase not approved"
grep -q "^ApprovalCode = PHONEY$" <<<"$out" || fail "approval code"
grep -q "^AuthorizationResponseMessage = APPROVAL PHONEY$" <<<"$out" || fail "message"
grep -q "^TransactionDate = 36530$" <<<"$out" || fail "date"
grep -q "^CardType = VISA$" <<<"$out" || fail "card type"
grep -q "^YVSequenceNumber = 001000000001$" <<<"$out" || fail "sequence number"
grep -q "^YVGetReturnStatusMessage: 0 = User session with Tessaro has timed out.$" <<<"$out" ||
  fail "status text"
grep -q "^ExecuteActivePurchase: 0 = -53$" <<<"$out" || fail "unknown store"
exec {SIM[1]}>&-
log=$(cat <&"${SIM[0]}")
[ "$(grep -c '^request' <<<"$log")" = 1 ] || fail "not exactly one request"
grep -q "^request code=20 session=-1 6=\[999999999911\] 7=\[0011\] 30=\[\*\*\*\*\*\*\*\*\*\*\*\*1111\] 31=\[1228\] 40=\[1999\] 44=\[0\] 45=\[0\]$" <<<"$log" ||
  fail "request fields"
grep -q 4111111111111111 <<<"$log" && fail "card number in the log"
# The store list through its objects, a carrier passed as an argument.
out=$("$driver" register="$shopinfo" progid=Tessaro.StoreInfoList object=info:Tessaro.StoreInfo \
      call=GetNumberOfStores call=Load call=GetNumberOfStores "call=GetStoreInfo(Web,@info)" \
      get=info.MerchantNumber get=info.ServerPort "call=GetStoreInfo(Nope,@info)" \
      info.StoreName= "call=AddStore(@info)" "call=GetNextStoreName(0)" "call=GetNextStoreName(1)")
grep -q "^GetNumberOfStores: 0 = 0$" <<<"$out" || fail "a new list is not empty"
grep -q "^GetNumberOfStores: 0 = 1$" <<<"$out" || fail "the loaded list"
grep -q "^GetStoreInfo: 0 = True$" <<<"$out" || fail "store info"
grep -q "^info.MerchantNumber = 999999999911$" <<<"$out" || fail "merchant number"
grep -q "^info.ServerPort = $port$" <<<"$out" || fail "port"
grep -q "^GetStoreInfo: 0 = False$" <<<"$out" || fail "an unknown store"
grep -q "^AddStore: 0 = False$" <<<"$out" || fail "a store without a name"
grep -q "^GetNextStoreName: 0 = Web$" <<<"$out" || fail "the walk"
# The pipeline component's page, shown and applied on OK.
out=$("$driver" register="$yvauth" progid=Tessaro.MSCSPayment page page:StoreName=Web \
      page:AuthorizeOnly=0 get=StoreName page-ok get=StoreName get=AuthorizeOnly)
grep -q "^page {4D2D8951-09F2-45D2-B0AA-57F7C33E2634}: 0$" <<<"$out" || fail "no page"
grep -q "^StoreName = $" <<<"$out" || fail "applied before OK"
grep -q "^page-ok: 0$" <<<"$out" || fail "not applied"
grep -q "^StoreName = Web$" <<<"$out" || fail "store name not applied"
grep -q "^AuthorizeOnly = False$" <<<"$out" || fail "authorize only not applied"
echo "payment driver test passed"
