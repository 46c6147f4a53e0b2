#!/bin/sh
# The installer's trial run: setup -B on the sample package into a temporary root (the Windows,
# system and programs folders, the registry and the install folder all inside it), then both logs.
# Usage: run-setup.sh BUILD-FOLDER
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/windows" "$root/system" "$root/programs" "$root/registry" "$root/run" "$root/disk"
chmod 700 "$root/run"
"$build/testing/setup_archive/zov-setup-package" "$root/pkg" >/dev/null
printf '#!/bin/sh\necho "opened: $*"\n' >"$root/open.sh"
chmod +x "$root/open.sh"
export ZOV_WINDOWS_DIR="$root/windows" ZOV_SYSTEM_DIR="$root/system" \
  ZOV_PROGRAMS_DIR="$root/programs" ZOV_REGISTRY_ROOT="$root/registry" \
  XDG_RUNTIME_DIR="$root/run" ZOV_SHELL_OPEN="$root/open.sh" ZOV_FIXED_DISK="$root/disk" \
  ZOV_SYSTEMD_UNIT_DIR="$root/run"
status=0
"$here/../../testing/with_display.sh" "$build/posserver/setup/setup" -B -D:"$root/pkg/disk01" || status=$?
echo "setup ended with exit status $status"
echo "== mtilsetup.log"
cat "$root/windows/mtilsetup.log"
echo "== mtilinstall.log"
cat "$root/system/mtilinstall.log"
echo "== installed"
(cd "$root/disk" && find . -type f | sort)
echo "== menu entries"
(cd "$root/programs" && find . -name '*.desktop' | sort)
exit "$status"
