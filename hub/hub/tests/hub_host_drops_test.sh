#!/bin/sh
# A TCP/IP agency's host that accepts each of the hub's links and drops it at once (South's
# primary and backup, orlen-agencysim --tcp-trouble drop), with the sample's second TCP/IP agency
# (South FF) left without a host address. The real OrlenHub's descriptors and threads are counted
# from /proc once the first links have dropped and again after 1,000 more: nothing may pile up,
# no socket may wait in CLOSE-WAIT, and the hub must still answer a station. The waits between
# tries are the hub's settings (Sockets HostRetryFirstMs and HostRetryLongestMs, at their floor
# here) so that the test does not wait long.
#   hub_host_drops_test.sh HUB NORTH SETUP STATION AGENCYSIM PROFILE SOUTH
set -u
hub=$(realpath "$1") plugin=$(realpath "$2") setup=$(realpath "$3") station=$(realpath "$4")
agencysim=$(realpath "$5") profile=$(realpath "$6") south=$(realpath "$7")
root=$(mktemp -d)
simpid=
trap '[ -s "$root/run/hub.pid" ] && kill $(cat "$root/run/hub.pid") 2>/dev/null; rm -rf "$root"' EXIT
fail() { echo "FAILED: $*"; for f in hub.out hub.err; do echo "--- $f"; tail -n 40 "$root/run/$f" 2>/dev/null; done; exit 1; }
export ZOV_BOXES=stderr ASAN_OPTIONS=detect_leaks=0 ZOV_DDE_DIR="$root/dde" ZOV_PIPE_DIR="$root/pipes"
export ZOV_REGISTRY_ROOT="$root/registry"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port) primary=$(free_port) backup=$(free_port)
mkdir -p "$root/run" && cp "$plugin" "$south" "$root/run/"
ln "$hub" "$root/run/OrlenHub" 2>/dev/null || cp "$hub" "$root/run/OrlenHub"
"$setup" "$root/run" "$port" "$primary,$backup" > /dev/null || fail "setup"
"$profile" --hub Sockets HostRetryFirstMs 50 && "$profile" --hub Sockets HostRetryLongestMs 50 ||
  fail "profile"
cd "$root/run"
"$agencysim" --tcp "$primary,$backup" --tcp-trouble drop --tcp-count links -- \
  sh -c 'echo $$ > hub.pid; exec ./OrlenHub' > hub.out 2> hub.err &
simpid=$!
for i in $(seq 300); do grep -q "<HUB READY>" hub.out 2>/dev/null && break; sleep 0.1; done
grep -q "<HUB READY>" hub.out || fail "the hub did not start"
pid=$(cat hub.pid)
links() { cat links 2>/dev/null || echo 0; }
# Waits (polling the host's count) until the host has dropped at least $1 links.
dropped() {
  for i in $(seq 1200); do [ "$(links)" -ge "$1" ] && return 0; kill -0 "$pid" 2>/dev/null || return 1; sleep 0.1; done
  return 1
}
count() {
  fds=$(ls /proc/$pid/fd | wc -l)
  threads=$(awk '/^Threads:/{print $2}' /proc/$pid/status)
  waiting=$(ss -tan state close-wait 2>/dev/null | grep -c ":$primary\|:$backup")
}
dropped 20 || fail "the host did not see 20 links"
count; fds0=$fds threads0=$threads from=$(links)
dropped $((from + 1000)) || fail "the hub did not live through 1,000 dropped links"
count
echo "links dropped: $from then $(links); descriptors $fds0 -> $fds; threads $threads0 -> $threads; close-wait $waiting"
[ "$fds" -le $((fds0 + 4)) ] || fail "descriptors grew from $fds0 to $fds"
[ "$threads" -le $((threads0 + 2)) ] || fail "threads grew from $threads0 to $threads"
[ "$waiting" -le 2 ] || fail "$waiting sockets in CLOSE-WAIT"
got=$("$station" --from 127.0.0.1 --port "$port" --wait 500 'KifaIA000000\tLOGON\tWS1\x1e')
case "$got" in *OPTIONS*) ;; *) fail "a station's logon was not answered: '$got'" ;; esac
grep -aq "Unable to start connection - " hub.err hub.out 2>/dev/null ||
  grep -raq "Unable to start connection - " . || fail "South FF's missing host is not logged"
kill -TERM "$pid"
wait $simpid
status=$?
[ $status -eq 0 ] || fail "the hub or the host ended with $status"
echo "hub host drops passed"
