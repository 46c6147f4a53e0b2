#!/usr/bin/env bash
# A message text changed with "U4" where the installation's override file also has that message:
# the request driver in a process of its own, then the engine loaded anew in another. The answer
# of "U4" itself is message 682; after the change, both loads answer with the new text.
set -euo pipefail
driver=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
fail() { echo "FAIL: $1"; printf '%s\n' "$out"; exit 1; }
out=
printf '682,"OVERRIDDEN"\r\n' > VANDRELL.MSH
answer() { sed -n 's/^  answer: //p' <<<"$out" | sed '/^$/d' | paste -sd '|'; }
out=$("$driver" '"I1","-XF"' '"U4","250","first"' '"U4","682","all done"' '"U4","250","second"' 2>&1) ||
    fail "first load: driver failed"
[ "$(answer)" = "YOVERRIDDEN|YALL DONE|YALL DONE" ] || fail "first load answered $(answer)"
out=$("$driver" '"I1","-XF"' '"U4","250","third"' 2>&1) || fail "second load: driver failed"
[ "$(answer)" = "YALL DONE" ] || fail "the next load answered $(answer)"
grep -q '^682,"ALL DONE"' VANDRELL.MSG || fail "the message file does not have the text"
grep -q '^682,"ALL DONE"' VANDRELL.MSH || fail "the override file does not have the text"
grep -q '^250,"THIRD"' VANDRELL.MSG || fail "message 250 not written"
if grep -q '^250,' VANDRELL.MSH; then fail "the override file gained a message it did not have"; fi
echo "message update kept across loads"
