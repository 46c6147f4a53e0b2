#!/bin/sh
# The merchant service on a run folder, for the Makefile's trial run:
#   gateway_session.sh BUILD_DIR SOURCE_DIR PORT COMMAND
# lays out BUILD_DIR/run-gateway when it has no database yet (registry hives, the data source
# "JltDB" on jlt.db with the service's and the kit's tables, an owner-only PIN file, the wake-up
# folder), starts "MSGWORKER run" with the PIN on its standard input, waits until it listens, runs
# COMMAND with sh in the folder (its environment exported), then ends MSGWORKER with SIGTERM.
# With WEB_PORT set, the web host zov-webhost also serves the extensions IISNUDGE (/IISNUDGE) and
# IIS2JLT (/IIS2JLT, relaying to MSGWORKER) on that loopback port while COMMAND runs. With
# GATEWAY_PORT set, MSGWORKER sends its gateway requests to that loopback port (and dumps them
# into the folder, authreq.txt the last AuthReq), where GATEWAY,
# when set, is started with sh (its output in gateway.out) and waited for until it writes its
# first line. With SERVICES set instead, the gateway is the services road of
# gateway_services.sh (PgwySvc, FrontServ, AcqServ, the acquirer program), started once MSGWORKER
# listens and stopped before it ends; MSGWORKER's requests are dumped the same way.
# RUN_FOLDER names another folder than BUILD_DIR/run-gateway; COMMAND finds the
# build's programs under $TOOLS, MSGWORKER's port in $SERVICE_PORT. KIT_ITERATIONS lowers the PIN's key-derivation rounds (tests).
set -u
build=$1 source=$2 port=$3 command=$4
TOOLS=$(cd "$build" && pwd) || exit 1
SERVICE_PORT=$port
export TOOLS SERVICE_PORT
folder=${RUN_FOLDER:-$TOOLS/run-gateway}
mkdir -p "$folder/registry" "$folder/wakeup" &&
  chmod 700 "$folder" || exit 1
cd "$folder" || exit 1
umask 077
export ZOV_REGISTRY_ROOT="$PWD/registry" ODBCSYSINI="$PWD" ODBCINI="$PWD/odbc.ini" \
  ZOV_EVENTLOG_FILE="$PWD/events.log"
regtool=$TOOLS/testing/regtool/regtool
service='SOFTWARE\Vostrane\JLT\Service\CurrentVersion'
component='SOFTWARE\Vostrane\JLT\JLTComponent\CurrentVersion'
if [ ! -s jlt.db ]; then
  printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nThreading=0\nDontDLClose=1\n' \
    > odbcinst.ini
  printf '[JltDB]\nDriver=SQLite3\nDatabase=%s/jlt.db\nTimeout=100000\n' "$PWD" > odbc.ini
  # A PIN of this folder's own, readable by its owner alone.
  if [ ! -s pin ]; then
    { od -An -N12 -tx1 /dev/urandom | tr -d ' \n'; echo; } > pin || exit 1
  fi
  # The kit signs as the test PKI's merchant of acquirer BIN 000042 and envelopes for its
  # gateway.
  pki="$source/testing/setpki"
  "$TOOLS/gateway/setkit/setkit_install" DSN=JltDB --pin-file pin ${KIT_ITERATIONS:+--iterations "$KIT_ITERATIONS"} \
    --schema "$source/gateway/merchant/data/jlt_tables.sqlite.sql" \
    --merchant-key "$pki/merchant42.key" --merchant-cert "$pki/merchant42.der" \
    --exchange-key "$pki/merchant42x.key" --exchange-cert "$pki/merchant42x.der" \
    --gateway-cert "$pki/gateway.der" --ca-cert "$pki/mca.der" --ca-cert "$pki/gca.der" \
    --ca-cert "$pki/bca.der" --ca-cert "$pki/root.der" || exit 1
  # The store's merchant M1 sells brand Atlas as that SET merchant, into its open batch 1.
  printf '%s\n' \
    "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) VALUES ('MER-0042', 42);" \
    "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) VALUES ('M1', 'Atlas', 'MER-0042');" \
    "INSERT INTO set_brand (szBrandID, snAuthPurchPerCent, snCapAuthPerCent, snCapPurchPerCent) VALUES ('Atlas', 10, 10, 10);" \
    "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, nQVNBatchNo, nStatus) VALUES ('1', 'M1', 840, 'Atlas', 0, 1);" |
    isql -b JltDB > /dev/null || exit 1
fi
$regtool set HKLM "$service" PortNo dword "$port" &&
  $regtool set HKLM "$service" MaxSocketThreadsAllowed dword 4 &&
  $regtool set HKLM "$service" SocketReadTimeout dword 10 &&
  $regtool set HKLM "$service" ThreadExitTimeout dword 2 &&
  $regtool set HKLM "$service" CaptureStartTime dword 0 &&
  $regtool set HKLM "$service" CaptureIntervalTime dword 60 &&
  $regtool set HKLM "$service" CaptureLevel dword 0 &&
  $regtool set HKLM "$service" SQLOpenString sz DSN=JltDB &&
  $regtool set HKLM "$service" pin sz required &&
  $regtool set HKLM "$service" PinFile sz "$PWD/pin" &&
  $regtool set HKLM "$service" LogGroup sz LOGDEBUG &&
  $regtool set HKLM "$component" LogGroup sz LOGDEBUG &&
  $regtool set HKLM "$component" Host sz 127.0.0.1 &&
  $regtool set HKLM "$component" Port dword "$port" &&
  $regtool set HKLM "$component" Timeout dword 10 &&
  $regtool set HKLM "$component" WakeUpFile sz "$PWD/wakeup/" || exit 1
gateway=
web=
trap 'kill $web $gateway 2>/dev/null; wait $web $gateway 2>/dev/null' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
msg='SOFTWARE\Vostrane\JLT\Msg\CurrentVersion'
if [ -n "${GATEWAY_PORT:-}${SERVICES:-}" ]; then
  $regtool set HKLM "$msg" SetMessagesPath sz "$PWD/" || exit 1
fi
if [ -n "${GATEWAY_PORT:-}" ]; then
  $regtool set HKLM "$msg" PGwyHost sz 127.0.0.1 &&
    $regtool set HKLM "$msg" PGwyPort dword "$GATEWAY_PORT" &&
    $regtool set HKLM "$msg" GWay_Send_Retries dword 1 &&
    $regtool set HKLM "$msg" JltReadFromPGwyTimeout dword 10 || exit 1
  if [ -n "${GATEWAY:-}" ]; then
    : > gateway.out
    sh -c "exec $GATEWAY" > gateway.out 2>&1 &
    gateway=$!
    i=0
    while [ $i -lt 300 ]; do
      [ -s gateway.out ] && break
      kill -0 "$gateway" 2>/dev/null || break
      sleep 0.1
      i=$((i + 1))
    done
    cat gateway.out
    kill -0 "$gateway" 2>/dev/null || { echo "make run-gateway: the gateway did not start"; exit 1; }
  fi
fi
"$TOOLS/gateway/merchant/MSGWORKER" run < pin > msgworker.out 2>&1 &
server=$!
services=
# The services road ends before MSGWORKER, however the run ends.
trap 'kill $web $gateway 2>/dev/null
  [ -n "$services" ] && sh "$source/testing/gateway_services.sh" stop
  kill "$server" 2>/dev/null; wait $web $gateway "$server" 2>/dev/null' EXIT
i=0
while [ $i -lt 300 ]; do
  grep -q 'JLT: listening' msgworker.out && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
  i=$((i + 1))
done
cat msgworker.out
grep -q 'JLT: listening' msgworker.out || { echo "make run-gateway: MSGWORKER did not start"; exit 1; }
if [ -n "${SERVICES:-}" ]; then
  services=1
  sh "$source/testing/gateway_services.sh" start "$TOOLS" "$source" ||
    { echo "make run-gateway: the gateway services did not start"; exit 1; }
fi
if [ -n "${WEB_PORT:-}" ]; then
  forward='SOFTWARE\Vostrane\IIS2JLT'
  $regtool set HKLM "$forward" Host sz 127.0.0.1 &&
    $regtool set HKLM "$forward" Port dword "$port" &&
    $regtool set HKLM "$forward" Timeout dword 10 &&
    $regtool set HKLM 'SOFTWARE\Vostrane\JLT\IISNUDGE\CurrentVersion' LogGroup sz LOGDEBUG || exit 1
  "$TOOLS/platform/web/zov-webhost" --port "$WEB_PORT" /IISNUDGE="$TOOLS/gateway/web/libIISNUDGE.so" \
    /IIS2JLT="$TOOLS/gateway/web/libIIS2JLT.so" > webhost.out 2>&1 &
  web=$!
  i=0
  while [ $i -lt 300 ]; do
    grep -q 'zov-webhost: listening' webhost.out && break
    kill -0 "$web" 2>/dev/null || break
    sleep 0.1
    i=$((i + 1))
  done
  cat webhost.out
  grep -q 'zov-webhost: listening' webhost.out || { echo "make run-gateway: the web host did not start"; exit 1; }
fi
sh -c "$command"
result=$?
if [ -n "$web" ]; then
  kill -TERM "$web"
  wait "$web"
  echo "zov-webhost ended with exit status $?"
fi
if [ -n "$services" ]; then
  services=
  sh "$source/testing/gateway_services.sh" stop
  echo "gateway services ended with exit status $?"
fi
kill -TERM "$server"
wait "$server"
status=$?
if [ -n "$gateway" ]; then
  kill -TERM "$gateway"
  wait "$gateway"
fi
trap - EXIT
echo "MSGWORKER run ended with exit status $status"
[ $result -ne 0 ] && exit $result
exit $status
