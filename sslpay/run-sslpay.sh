#!/usr/bin/env bash
# A store's day with the card payment component: the payment service stand-in on a loopback
# HTTPS port, the component registered in a registry of the run's own, and orders paid through
# the driver as a store's pipeline runs them, each in a process of its own.
#   run-sslpay.sh DRIVER LIBRARY PAYSERVICE CA_FILE
set -euo pipefail
driver=$1 library=$2 payservice=$3 ca=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZOV_REGISTRY_ROOT=$work/registry ZOV_PROTECT_KEY_FILE=$work/machine.key
export ZOV_HTTP_CA_FILE=$ca
ZOV_PAYSERVICE_SECRET=$(openssl rand -hex 12)
export ZOV_PAYSERVICE_SECRET
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }

coproc SERVICE { "$payservice"; }
read -r listening <&"${SERVICE[0]}"
port=${listening#listening on }
echo "payment service: $listening"
out=$("$driver" register="$library")
grep -q "^register: 0" <<<"$out" || fail "not registered"

pay() { # order id, total, card number, secret
    "$driver" progid=SkyvellumOPC.SSLCreditPayment.1 ZRID=M1 Secret="$4" \
      HostLocation="https://127.0.0.1:$port/cgi-bin/" order:order_id="$1" \
      order:_total_total="$2" order:_cc_number="$3" order:_cc_expmonth=12 \
      order:_cc_expyear=2028 "order:bill_to_name=Ada Lovelace" \
      "order:bill_to_street=1 Main St" order:bill_to_city=Springfield order:bill_to_state=IL \
      order:bill_to_zip=62701 order:bill_to_country=US execute
}
for order in "42 1999" "43 250" "44 100000"; do
    set -- $order
    out=$(pay "$1" "$2" 4111111111111111 "$ZOV_PAYSERVICE_SECRET")
    echo "$out"
    grep -q "^execute: 0 level 1$" <<<"$out" || fail "order $1 not paid"
    grep -q "^order _payment_auth_code = AB1234$" <<<"$out" || fail "order $1: authorization code"
    grep -q "^order _payment_pop.status = success$" <<<"$out" || fail "order $1: status"
done
# A merchant whose secret the service does not know is refused.
out=$(pay 45 500 5500000000000004 not-the-secret)
echo "$out"
grep -q "^execute: 1 level 3$" <<<"$out" || fail "a wrong signature was not refused"
grep -q "^order _payment_auth_code = DENIED$" <<<"$out" || fail "no denial"
grep 4111111111111111 <<<"$out" && fail "a card number in the listing"

exec {SERVICE[1]}>&-
log=$(cat <&"${SERVICE[0]}")
echo "$log"
[ "$(grep -c '^request /cgi-bin/cardin.cgi/M1 mo.sign good cpi.sign good$' <<<"$log")" = 3 ] ||
  fail "the service did not verify three orders"
grep -q "^handshakes 4 requests 4$" <<<"$log" || fail "handshakes and requests"
echo "sslpay run passed"
