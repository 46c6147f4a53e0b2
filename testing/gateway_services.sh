#!/bin/sh
# The gateway's services road on a run folder, for the trial run and the end-to-end tests:
#   gateway_services.sh start BUILD_DIR SOURCE_DIR [TRANSPORT URL]
#   gateway_services.sh stop
# Run in the run folder of the merchant service (its registry, data sources and event log
# exported: ZOV_REGISTRY_ROOT, ODBCINI with the merchant's data source "JltDB" holding
# jlt_acquirer, ZOV_EVENTLOG_FILE). "start" lays out the acquirer's side when it has none yet:
# the data source "AcqServ" on acq.db with the acquirer kit's tables and the test PKI's gateway
# keys sealed under a PIN of the folder's own (file acqpin, owner-only), the acquirer program at
# $SystemDrive/vostrane/qvnstub/acquirer (SystemDrive defaults to the folder). The PIN's key is
# derived in ACQUIRER_PIN_ROUNDS rounds (default 600000; tests take fewer). It then writes the
# settings of AcqServ, FrontServ and PgwySvc, starts the three on loopback ports of their own
# choosing (their output in acqserv.out, frontserv.out, pgwysvc.out), enters acquirer 42 in
# jlt_acquirer (TCP to FrontServ; with TRANSPORT 1, HTTP to URL through settest) and points the
# merchant service's gateway at PgwySvc. It prints "services: PgwySvc on port N" once all three
# listen; their process ids are kept in services.pids. "stop" ends them with SIGTERM.
set -u
action=$1
if [ "$action" = stop ]; then
  [ -s services.pids ] || exit 0
  status=0
  for pid in $(cat services.pids); do
    kill -TERM "$pid" 2>/dev/null || continue
    # A service that has not ended 30 s after its stop is killed.
    i=0
    while [ -d "/proc/$pid" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$pid/stat" 2>/dev/null; do
      i=$((i + 1))
      if [ $i -gt 300 ]; then
        kill -KILL "$pid" 2>/dev/null
        status=1
        break
      fi
      sleep 0.1
    done
  done
  rm -f services.pids
  exit $status
fi
[ "$action" = start ] && [ $# -ge 3 ] || {
  echo "usage: gateway_services.sh start BUILD_DIR SOURCE_DIR [TRANSPORT URL] | stop" >&2
  exit 2
}
build=$(cd "$2" && pwd) source=$(cd "$3" && pwd) transport=${4:-0} url=${5:-}
umask 077
: "${SystemDrive:=$PWD}" "${ZOV_PROTECT_KEY_FILE:=$PWD/machine.key}"
export SystemDrive ZOV_PROTECT_KEY_FILE
regtool=$build/testing/regtool/regtool
secret=$build/gateway/services/gwsecret
pki=$source/testing/setpki
acq='SOFTWARE\Vostrane\QVN\AcqServ\CurrentVersion'
front='SOFTWARE\Vostrane\QVN\FrontServ\CurrentVersion'
pgwy='SOFTWARE\Vostrane\JLT\PGWY\CurrentVersion'
msg='SOFTWARE\Vostrane\JLT\Msg\CurrentVersion'

if ! grep -q '^\[AcqServ\]' "$ODBCINI" 2>/dev/null; then
  printf '\n[AcqServ]\nDriver=SQLite3\nDatabase=%s/acq.db\nTimeout=100000\n' "$PWD" >> "$ODBCINI"
fi
if [ ! -s acqpin ]; then
  { od -An -N12 -tx1 /dev/urandom | tr -d ' \n'; echo; } > acqpin || exit 1
fi
if [ ! -s acq.db ]; then
  # The gateway of the test PKI: one key signs and opens; it trusts the root and the CAs below
  # it that certify cardholders and merchants, and answers merchant 42's key-exchange
  # certificate.
  "$build/gateway/setkit/setkit_install" DSN=AcqServ --acquirer --pin-file acqpin \
    --iterations "${ACQUIRER_PIN_ROUNDS:-600000}" \
    --gateway-key "$pki/gateway.key" --gateway-cert "$pki/gateway.der" \
    --ca-cert "$pki/pca.der" --ca-cert "$pki/gca.der" --ca-cert "$pki/bca.der" \
    --ca-cert "$pki/root.der" --exchange-key "$pki/gateway.key" \
    --exchange-cert "$pki/gateway.der" --trust-cert "$pki/root.der" \
    --trust-cert "$pki/bca.der" --trust-cert "$pki/gca.der" --trust-cert "$pki/cca.der" \
    --trust-cert "$pki/mca.der" \
    --merchant-cert "$pki/merchant42x.der" || exit 1
fi
mkdir -p "$SystemDrive/vostrane/msgs" "$SystemDrive/vostrane/qvnstub" || exit 1
ln -sf "$build/gateway/setkit/acquirer" "$SystemDrive/vostrane/qvnstub/acquirer" || exit 1

set_values() { # KEY TYPE NAME VALUE ...
  key=$1 type=$2
  shift 2
  while [ $# -ge 2 ]; do
    "$regtool" set HKLM "$key" "$1" "$type" "$2" > /dev/null || exit 1
    shift 2
  done
}
set_values "$acq" dword PortNo 0 MaxConnThreadsAllowed 4 AcceptTimeOut 30 \
  ConnThreadsToDieTimeOut 2
set_values "$acq" sz LogGroup LOGDEBUG ListenAddress 127.0.0.1
# The kit's PIN and the acquirer program's are the one the acquirer's tables were sealed under.
"$secret" "$acq\\Special" SPayPin < acqpin && "$secret" "$acq\\Special" AcqPin < acqpin || exit 1
set_values "$acq\\PayMsg" sz szAuthProcHostName 127.0.0.1 szAuthMsgFormatFile auth.fmt \
  szAuthDownSETResponseCode 96 szAuthDownAuthCode 000000 szLogFilePathInSETMsg in.log \
  szLogFilePathOutSETMsg out.log
"$regtool" get HKLM "$acq\\PayMsg" szSystemTraceAuditNo > /dev/null 2>&1 ||
  set_values "$acq\\PayMsg" sz szSystemTraceAuditNo 000000
echo DSN=AcqServ | "$secret" "$acq\\PayMsg" szSQLOpenString || exit 1
set_values "$acq\\PayMsg" dword dwAuthProcPortNo 9 dwAuthProcResponseTimeoutSeconds 30 \
  dwMsgStaleMinutes 10 dwMsgPostDateToleranceMinutes 5 dwPReqPostDateToleranceMinutes 5 \
  dwSendBlankAuthCodeOnNonApproval 0 dwTestMode 1 dwSetTimeZone 0

pids=
# Running, and not a child that ended and waits to be reaped.
alive() { [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat"; }
started() { # NAME OUTPUT: the port of its "listening" line, once it is there
  i=0
  while [ $i -lt 600 ]; do
    line=$(grep -m1 "$1: listening" "$2" 2>/dev/null) && {
      echo "${line##* }"
      return 0
    }
    alive "$pid" || break
    sleep 0.1
    i=$((i + 1))
  done
  cat "$2" >&2
  echo "gateway_services.sh: $1 did not start" >&2
  return 1
}
fail() {
  echo "$pids" > services.pids
  "$0" stop
  exit 1
}

"$build/gateway/services/AcqServ" run > acqserv.out 2>&1 < /dev/null &
pid=$!
pids=$pid
acq_port=$(started AcqServ acqserv.out) || fail

set_values "$front" dword ListenPortNo 0 MaxConnThreadsAllowed 8 MaxMsgThreadsAllowed 8 \
  AcceptTimeOut 30 InActivityTimeOut 60 CloseTimeOut 30 ConnThreadsToDieTimeOut 2 \
  PaymentServicePortNo "$acq_port" PaymentServiceTimeOut 60 \
  PaymentServiceMaxResponseLen 99999 DebugLoopbackIfNoResponse 0
set_values "$front" sz GreetingNoChallengeMsg '+OK|FrontServ ready|' \
  PaymentServiceHostName 127.0.0.1 LogGroup LOGDEBUG ListenAddress 127.0.0.1
"$build/gateway/services/FrontServ" run > frontserv.out 2>&1 < /dev/null &
pid=$!
pids="$pids $pid"
front_port=$(started FrontServ frontserv.out) || fail

# One statement a line, as isql reads them.
{
  echo "DELETE FROM jlt_acquirer WHERE nAcquirerID = 42;"
  echo "INSERT INTO jlt_acquirer (nAcquirerID, szBankName, szFQDN, szIPAddress, nPortNo," \
    "bInterleavedMsgs, nTransport, szHTTP_URL, nBatchAdminFunc) VALUES (42, 'Acquirer 42'," \
    "'localhost', '127.0.0.1', $front_port, 0, $transport, '$url', 0);"
} | isql -b JltDB > isql.out 2>&1 || { cat isql.out >&2; fail; }
set_values "$pgwy" dword ListeningPort 0 MaxNoOfOutgoingConnections 4 \
  MaxNoOfIncomingConnections 4 GreetingTimeout 30 AuthenticatingTimeout 30 ClosingTimeout 2 \
  IncomingMaxTimeOut 120 IncomingMaxRetries 3 SocketReadTimeOut 30 RetryTimeOut 60
set_values "$pgwy" sz LogGroup LOGDEBUG ListenAddress 127.0.0.1
echo DSN=JltDB | "$secret" "$pgwy" SQLString || fail
"$build/gateway/services/PgwySvc" run > pgwysvc.out 2>&1 < /dev/null &
pid=$!
pids="$pids $pid"
pgwy_port=$(started PGWY_SET pgwysvc.out) || fail
echo "$pids" > services.pids

set_values "$msg" dword PGwyPort "$pgwy_port" GWay_Send_Retries 1 JltReadFromPGwyTimeout 60
set_values "$msg" sz PGwyHost 127.0.0.1
echo "services: AcqServ on port $acq_port, FrontServ on port $front_port, PgwySvc on port $pgwy_port"
