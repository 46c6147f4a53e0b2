#!/bin/sh
# The installer's trial run: setup -B on the sample package into a temporary root (the Windows,
# system and programs folders, the registry and the install folder all inside it), then both logs;
# then setup -B -U takes it all away again. Services are recorded instead of asking systemd; the
# outside programs and component servers the package names are the stand-ins of
# testing/setup_peers, put where the package expects them, with store management beside them; the
# web server is a stand-in component, and the commerce server's store manager (testing/storemgr)
# has store "s1", which setup makes through store management's scripted dialogs.
# Usage: run-setup.sh BUILD-FOLDER [PREPARE]
# PREPARE, when given, is a shell script sourced just before setup starts, with $root the
# temporary root and $root/pkg the package: the failure tests damage the package or the
# environment with it.
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
peers="$build/testing/setup_peers"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/windows" "$root/system" "$root/programs" "$root/registry" "$root/run" "$root/disk" \
  "$root/services" "$root/disk/mtil/cgi-bin"
chmod 700 "$root/run"
"$build/testing/setup_archive/zov-setup-package" "$root/pkg" >/dev/null
printf '#!/bin/sh\necho "opened: $*"\n' >"$root/open.sh"
chmod +x "$root/open.sh"
for peer in mtilesvc ccdist libpscomgood.so; do
  ln -s "$peers/$peer" "$root/disk/mtil/cgi-bin/$peer"
done
ln -s "$peers/ccdist" "$root/disk/mtil/ccdist"
# Store management beside them with its templates, and its data source.
ln -s "$build/posserver/stores/storekeep/libstorekeep.so" "$root/disk/mtil/cgi-bin/libstorekeep.so"
cp -r "$here/../stores/storekeep/data/." "$root/disk/mtil/"
mkdir -p "$root/odbc"
# A web server (its service known to the recording controller) with its component, and the
# commerce server's store manager with one store.
echo running >"$root/services/W3SVC"
# The encryption string an unattended run takes, owner-only.
(umask 077 && echo "abc123" >"$root/secret")
export ZOV_REGISTRY_ROOT="$root/registry" ZOV_PROTECT_KEY_FILE="$root/machine.key" \
  ZOV_EVENTLOG_FILE="$root/events.log"
"$build/testing/setup_peers/zov-regsvr" "$build/posserver/stores/storekeep/libstorekeep.so" \
  "$peers/libwebsetup.so" "$build/testing/storemgr/libstoremgr.so"
"$build/testing/storekeep_driver/zov-storekeep-driver" --library \
  "$build/posserver/stores/storekeep/libstorekeep.so" --odbc "$root/odbc" list >/dev/null 2>&1
export ODBCSYSINI="$root/odbc" ODBCINI="$root/odbc/odbc.ini" ZOV_STOREMGR_STORES=s1 \
  ZOV_SETUP_STORE_ANSWERS='203:store=s1,admin=alice,type=development,dsn=mtil_demo,uid=u,pwd=p;205:bin=123456,mid=42,tid=001'
export ZOV_WINDOWS_DIR="$root/windows" ZOV_SYSTEM_DIR="$root/system" \
  ZOV_PROGRAMS_DIR="$root/programs" ZOV_REGISTRY_ROOT="$root/registry" \
  XDG_RUNTIME_DIR="$root/run" ZOV_SHELL_OPEN="$root/open.sh" ZOV_FIXED_DISK="$root/disk" \
  ZOV_SYSTEMD_UNIT_DIR="$root/run" ZOV_SETUP_ENCRYPTION_FILE="$root/secret" \
  ZOV_SERVICE_CONTROLLER="$peers/libzov_service_recorder.so" ZOV_SERVICE_STATE="$root/services" \
  ZOV_SETUP_PEER_LOG="$root/peers.log"
(cd "$root/disk" && find . -type f | sort) >"$root/before"
if [ $# -ge 2 ]; then
  # shellcheck disable=SC1090
  . "$2"
fi
status=0
"$here/../../testing/with_display.sh" "$build/posserver/setup/setup" -B -D:"$root/pkg/disk01" || status=$?
echo "setup ended with exit status $status"
echo "== new files"
(cd "$root/disk" && find . -type f | sort) | comm -13 "$root/before" -
echo "== mtilsetup.log"
cat "$root/windows/mtilsetup.log" 2>/dev/null || true
echo "== installed"
(cd "$root/disk" && find . -type f | sort)
echo "== menu entries"
(cd "$root/programs" && find . -name '*.desktop' | sort)
echo "== registry after installing"
"$build/testing/regtool/regtool" get HKLM 'SOFTWARE\Kestrane\mTIL' Version || true
"$build/testing/regtool/regtool" get HKLM 'SOFTWARE\Kestrane\mTIL' ESHash || true
"$build/testing/regtool/regtool" get HKLM 'SOFTWARE\Kestrane\mTIL\ProductInfo' RegisteredCOMObject0 || true
"$build/testing/regtool/regtool" get HKLM 'System\CurrentControlSet\Control\Session Manager\Environment' path || true
echo "== stores"
"$build/testing/regtool/regtool" list HKLM 'SOFTWARE\Kestrane\mTIL\Stores' || true
echo "tables: $(sqlite3 "$root/odbc/stores.db" .tables | tr -s ' \n' ' ')"
echo "== services"
(cd "$root/services" && for s in *; do [ -f "$s" ] && echo "$s: $(head -1 "$s")"; done) || true
[ "$status" -eq 0 ] || exit "$status"
# A record that names a file outside the recorded folders is left alone.
mkdir -p "$root/etc" && echo keep >"$root/etc/x"
printf '[Main]\n../../etc/x=0|1|0\n' >>"$root/windows/mtilsetup.log"
"$here/../../testing/with_display.sh" "$build/posserver/setup/setup" -B -U || status=$?
echo "setup -U ended with exit status $status"
echo "== mtilinstall.log"
cat "$root/system/mtilinstall.log"
echo "== left after removal"
(cd "$root/disk" && find . | sort)
echo "outside: $(cat "$root/etc/x")"
echo "tables after removal: $(sqlite3 "$root/odbc/stores.db" .tables | tr -s ' \n' ' ')"
echo "== registry after removal"
"$build/testing/regtool/regtool" list HKLM 'SOFTWARE\Kestrane' || true
"$build/testing/regtool/regtool" get HKLM 'System\CurrentControlSet\Control\Session Manager\Environment' path || true
echo "== peers"
cat "$root/peers.log"
exit "$status"
