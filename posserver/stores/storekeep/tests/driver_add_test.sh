#!/bin/sh
# AddStore through the driver with names that cannot name the store's folders: 301 and 256
# letters are refused like "s1;drop" (0x4100E), with nothing written to the registry, the data
# source or the main folder; 255 letters still make a store, which is removed again.
# Usage: driver_add_test.sh DRIVER LIBRARY STOREMGR DATA
set -u
driver=$1 library=$2 storemgr=$3 data=$4
t=$(mktemp -d /tmp/storekeep-add-XXXXXX)
trap 'rm -rf "$t"' EXIT
export ZOV_REGISTRY_ROOT=$t/registry ZOV_PROTECT_KEY_FILE=$t/machine.key \
  ZOV_EVENTLOG_FILE=$t/events.log
cp -r "$data" "$t/main"
mkdir "$t/odbc"
d="$driver --library $library --odbc $t/odbc"
fail() {
  echo "FAILED: $1"
  exit 1
}
$d register "$t/main/" "$storemgr" >/dev/null || fail "register"
letters() { printf "%0$1d" 0 | tr 0 a; }
add() {
  $d --answer 205:bin=123456,mid=42,tid=001 add "$1" alice 1 \
    "$t/main/ActivationPack/IniFiles/dev.ini" mtil_demo u p >"$t/out" 2>&1
}
snapshot() { (cd "$t" && find main registry | sort && sqlite3 odbc/stores.db .tables 2>/dev/null); }
snapshot >"$t/before"
for name in "$(letters 301)" "$(letters 256)" 's1;drop'; do
  add "$name"
  status=$?
  [ "$status" -eq 1 ] && [ "$(cat "$t/out")" = "status 0x4100E" ] ||
    fail "add of ${#name} characters: status $status: $(cat "$t/out")"
  snapshot >"$t/after"
  cmp -s "$t/before" "$t/after" || fail "add of ${#name} characters wrote: $(diff "$t/before" "$t/after")"
  [ -z "$($d list 2>/dev/null)" ] || fail "a store was registered: $($d list)"
done
grep -q 'The store name you entered is invalid' "$t/events.log" || fail "no log of the refusal"
long=$(letters 255)
add "$long" || fail "add of 255 letters: $(cat "$t/out")"
[ "$($d list 2>/dev/null)" = "$long" ] || fail "the store of 255 letters is not listed"
[ -d "$t/main/htdocs/termint/$long" ] || fail "no folder of the store of 255 letters"
$d remove "$long" >"$t/out" 2>&1 || fail "remove: $(cat "$t/out")"
[ -z "$($d list 2>/dev/null)" ] || fail "the store of 255 letters stayed"
echo "add: ok"
