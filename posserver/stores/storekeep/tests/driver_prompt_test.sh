#!/bin/sh
# PromptStore through the driver as the installer calls it: the Add Store dialog answered (the
# name typed key by key), the acquirer dialogs after it; the second of two cancelled removes the
# store again.
# Usage: driver_prompt_test.sh DRIVER LIBRARY STOREMGR DATA
set -eu
driver=$1 library=$2 storemgr=$3 data=$4
t=$(mktemp -d /tmp/storekeep-prompt-XXXXXX)
trap 'rm -rf "$t"' EXIT
export ZOV_REGISTRY_ROOT=$t/registry ZOV_PROTECT_KEY_FILE=$t/machine.key \
  ZOV_EVENTLOG_FILE=$t/events.log ZOV_STOREMGR_USERS='alice&bob&'
cp -r "$data" "$t/main"
mkdir "$t/odbc"
printf '\n[@store@\\API\\ADT\\Second]\nMerchBIN=\nMerchID=\n' >>"$t/main/ActivationPack/IniFiles/dev.ini"
d="$driver --library $library --odbc $t/odbc"
$d register "$t/main/" "$storemgr" >/dev/null
store='203:store=1AB2,admin=bob,type=development,dsn=mtil_demo,uid=u,pwd=p'
out=$($d --answer "$store" --answer 205:bin=123456,mid=42,tid=001 --answer 205:bin=1,mid=2,tid=3 prompt)
[ "$out" = "status 0x40200" ] || { echo "first prompt: $out"; cat "$t/events.log"; exit 1; }
$d show ab2 | grep -q 'ab2' || { echo "no store ab2"; exit 1; }
$d show ab2 | grep -q '@ = bob' || { $d show ab2; echo "not bob's"; exit 1; }
$d remove ab2 >/dev/null
out=$($d --answer "$store" --answer 205:bin=123456,mid=42,tid=001 --cancel 205#2 prompt)
[ "$out" = "status 0x4281D" ] || { echo "second prompt: $out"; exit 1; }
[ -z "$($d list)" ] || { echo "a store was left: $($d list)"; exit 1; }
echo "prompt: ok"
