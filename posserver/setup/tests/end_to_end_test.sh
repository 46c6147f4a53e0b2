#!/bin/sh
# setup -B on the sample package under a virtual display, then setup -B -U: both exit 0; the
# logs' sections, the extracted files, a menu entry per target, the read-me opened, the registry
# tree, the component server, the web server's component, store "s1" with its tables and the
# engine service; then everything taken away again but what lies outside the recorded folders.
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
  'mTIL CGI Gateway\.desktop$' '^opened: .*/mtil/readme\.htm$' \
  '^4\.0$' '^E99A18C428CB38D5F260853678922E03$' '/mtil/cgi-bin/pscomgood\.dll$' \
  '^ccdist /Q$' '^register pscomgood$' '^mtilesvc /RegServer$' \
  '^service create mtilesvc .*/mtil/cgi-bin/mtilesvc$' '^service start mtilesvc$' \
  'setup -U ended with exit status 0' '^\[Uninstall\]$' '^service stop mtilesvc$' \
  '^unregister pscomgood$' '^Unable to delete the file :\.\./\.\./etc/x$' '^outside: keep$' \
  '^Configure .*/mtil/ 1$' '^Apply$' '^Unconfigure mTIL Realm mapped=/mtil 1 1$' '^s1\\$' \
  '^tables: .*s1_batch' '^tables after removal: $'; do
  echo "$out" | grep -q -- "$want" || fail "missing $want"
done
dashes=$(printf '%080d' 0 | tr 0 -)
[ "$(echo "$out" | grep -c -- "^$dashes\$")" -eq 4 ] || fail "the install and removal blocks' lines"
echo "$out" | grep -q '/mtil/license.txt' && fail "license.txt was copied"
# Nothing of the installation is left: no file, no key, no path entry.
left=$(echo "$out" | sed -n '/^== left after removal$/,/^outside:/p' | grep -c '^\./')
[ "$left" -eq 0 ] || fail "files left after removal"
echo "$out" | sed -n '/^== registry after removal$/,/^== peers$/p' | grep -q 'mTIL\|cgi-bin' &&
  fail "registry keys or the path entry left"
echo "$out" | grep -q 'abc123' && fail "the encryption string was shown"
echo "end to end: ok"
