#!/bin/bash
# The engine driver authorizes keyed sales in a program folder holding the sample plug-in, on
# COM1 to the scripted host: an approved sale, a restart in the same folder, and a sale whose
# answers all arrive spoiled. Each run's printed lines and the packets the host received must
# match.
set -u
agencysim=$1 driver=$2 plugin=$3
failures=0
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$plugin" "$folder"/
request='4111111111111111{FS}1227{FS}1234'
answer='APPROVED{FS}123456'

run() {  # name, expected lines (a pattern each, in order), -- host steps
    local name=$1 expected=$2
    shift 2
    local out
    out=$(cd "$folder" && rm -f record && "$agencysim" --record record "$@" -- \
        "$driver" . 7 authorize 4111111111111111 1227 12.34 2>&1; echo "exit: $?";
        sed 's/^/host received: /' record 2>/dev/null)
    local missing=
    while IFS= read -r pattern; do
        grep -qxF -- "$pattern" <<<"$out" || missing+="  $pattern"$'\n'
    done <<<"$expected"
    if [ -n "$missing" ]; then
        echo "FAIL $name: missing lines:"; echo -n "$missing"; echo "$out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

approved="status: 1
response: APPROVED
approval code: 123456
item: 1
host received: $request
exit: 0"
run "approved sale" "$approved" expect "answer=$answer"
run "approved sale after a restart" "$approved" expect "answer=$answer"
[ -s "$folder/Setup.orl" ] || { echo "FAIL no Setup.orl"; failures=$((failures + 1)); }
[ "$(stat -c %a "$folder/Setup.orl" 2>/dev/null)" = 600 ] ||
    { echo "FAIL Setup.orl is not owner-only"; failures=$((failures + 1)); }

run "three spoiled answers" "status: 0
response: Pending 
progress: Too many transmit errors.
host received: $request
exit: 0" expect "spoil=$answer" expect "spoil=$answer" expect "spoil=$answer"
spoiled=$(cd "$folder" && grep -c . record)
[ "$spoiled" = 3 ] || { echo "FAIL spoiled run: $spoiled packets, not 3"; failures=$((failures + 1)); }

[ $failures = 0 ] && echo "engine driver runs passed"
exit $failures
