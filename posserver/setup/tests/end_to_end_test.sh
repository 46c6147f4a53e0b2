#!/bin/sh
# setup -B on the sample package under a virtual display: exit 0, the logs' sections, the
# extracted files, a menu entry per target and the read-me opened.
# Usage: end_to_end_test.sh BUILD-FOLDER
set -u
out=$("$(dirname "$0")/../run-setup.sh" "$1" 2>&1)
status=$?
fail() {
  echo "$out"
  echo "FAILED: $1"
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
for want in 'setup ended with exit status 0' '^\[destinations\]$' '^\[groups\]$' '^\[targets\]$' \
  '/mtil/cgi-bin/mtilcgi=1|1|0$' '^\[Install\]$' '^mTIL was successfully installed$' \
  '^\./mtil/examples/store\.htm$' '^\./mtil/template/order\.htm$' \
  'mTIL CGI Gateway\.desktop$' '^opened: .*/mtil/readme\.htm$'; do
  echo "$out" | grep -q -- "$want" || fail "missing $want"
done
dashes=$(printf '%080d' 0 | tr 0 -)
[ "$(echo "$out" | grep -c -- "^$dashes\$")" -eq 2 ] || fail "the install block's lines"
echo "$out" | grep -q '/mtil/license.txt' && fail "license.txt was copied"
echo "end to end: ok"
