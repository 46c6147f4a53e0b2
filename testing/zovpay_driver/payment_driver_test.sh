#!/usr/bin/env bash
# A script's view of the payment object: created by ProgID, properties set, an Execute against
# the server stand-in on loopback, the answer read back.
set -euo pipefail
driver=$1 library=$2 fwdsim=$3 regtool=$4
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
echo "payment driver test passed"
