#!/bin/sh
# setup -B on a damaged package or without its encryption file, each through run-setup.sh:
# a run that ends at the failure page exits 1, names its cause and leaves none of the package's
# files behind (the encryption page comes after the copy); an archive cut short is named as
# skipped at the end and the run exits 2.
# Usage: failures_test.sh BUILD-FOLDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# check NAME PREPARE-SCRIPT-TEXT STATUS TEXTS NEW-FILES-ALLOWED (yes/no): TEXTS, one a line,
# must all be in the output.
check() {
  printf '%s\n' "$2" >"$work/$1.sh"
  out=$("$here/../run-setup.sh" "$BUILD" "$work/$1.sh" 2>&1)
  status=$?
  problem=""
  [ "$status" -eq "$3" ] || problem="exit status $status, not $3"
  wanted=$(printf '%s\n' "$4")
  while IFS= read -r text; do
    echo "$out" | grep -qF -- "$text" || problem="$problem; missing \"$text\""
  done <<WANTED
$wanted
WANTED
  new=$(echo "$out" | sed -n '/^== new files$/,/^== /p' | grep -c '^\./')
  [ "$5" = yes ] || [ "$new" -eq 0 ] || problem="$problem; $new files left"
  if [ -n "$problem" ]; then
    echo "$out"
    echo "FAILED $1: $problem"
    failed=1
  fi
}
BUILD=$1
notDone='has NOT been properly installed'
nl='
'
check no-license 'rm "$root/pkg/disk01/license.txt"' 1 "License.txt does not exist$nl$notDone" no
check no-ini 'rm "$root/pkg/disk01/mtil.ini"' 1 "mtil.ini file does not exist$nl$notDone" no
# The files were copied before the encryption page found nothing to read.
check no-encryption-file 'rm "$root/secret"' 1 \
  "encryption string file '$nl$notDone$nl/mtil/readme.htm=0|1|0" no
cut='size=$(stat -c %s "$root/pkg/disk02/eg.mf1"); truncate -s $((size / 2)) "$root/pkg/disk02/eg.mf1"'
check archive-cut-short "$cut" 2 \
  "Cannot install files from 'eg.mf1'${nl}installed incompletely: these package items could not be installed: eg.mf1" \
  yes
[ "$failed" -eq 0 ] && echo "setup failures: ok"
exit "$failed"
