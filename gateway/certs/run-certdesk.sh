#!/bin/sh
# run-certdesk.sh BUILD-DIR [command...]: CERTDESK with a fresh profile and the SQLite data
# source "certdesk" in BUILD-DIR/run-certdesk/ (its database kept from run to run), and the
# loopback certificate authority setca, whose wake-up address it prints. With a command, that
# command runs in the prepared folder instead (tests).
set -eu
build=$(cd "$1" && pwd)
shift
run="$build/run-certdesk"
mkdir -p "$run"
chmod 700 "$run"
rm -rf "$run/registry"
mkdir -m 700 "$run/registry"
umask 077
cat >"$run/odbcinst.ini" <<T
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=libsqlite3odbc.so
T
cat >"$run/odbc.ini" <<T
[certdesk]
Driver=SQLite3
Database=$run/certdesk.db
T
[ -e "$run/certdesk.db" ] || : >"$run/certdesk.db"
cd "$run"
export ODBCSYSINI="$run" ODBCINI="$run/odbc.ini" ZOV_REGISTRY_ROOT="$run/registry"
if [ $# -gt 0 ]; then exec "$@"; fi
# setca serves until its standard input closes: when this script ends.
rm -f "$run/setca.in" "$run/setca.out"
mkfifo "$run/setca.in"
"$build/testing/setca/zov-setca" <"$run/setca.in" >"$run/setca.out" &
exec 3>"$run/setca.in"
tries=0
until [ -s "$run/setca.out" ] || [ $tries -ge 50 ]; do sleep 0.1; tries=$((tries + 1)); done
cat "$run/setca.out"
"$build/gateway/certs/CERTDESK"
