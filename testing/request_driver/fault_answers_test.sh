#!/bin/bash
# Each fault of an installation or a request, sent through the request driver on a copy of the
# sample installation, must be named in what the driver prints: a case's pattern must match and
# its refused pattern must not (the trace, ZQCOMDBG, counts as printed).
set -u
driver=$1 data=$2
failures=0
sale='"C1","4111111111111111","1227","1.00"'

check() {  # name, fault command, pattern, refused pattern, requests...
    local name=$1 fault=$2 pattern=$3 refused=$4
    shift 4
    local dir
    dir=$(mktemp -d)
    cp "$data"/* "$dir"/
    local out
    out=$(cd "$dir" && eval "$fault" && ZOV_BOXES=stderr "$driver" "$@" 2>&1; cat "$dir"/ZQCOMDBG 2>/dev/null)
    if ! grep -qE -- "$pattern" <<<"$out"; then
        echo "FAIL $name: no match for: $pattern"; echo "$out"; failures=$((failures + 1))
    elif [ -n "$refused" ] && grep -qE -- "$refused" <<<"$out"; then
        echo "FAIL $name: matches: $refused"; echo "$out"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
    rm -rf "$dir"
}

# A request with no code warns in its boxes, in order, and the call goes on to the refusal.
boxes() {  # name, expected box and answer lines, requests...
    local name=$1 expected=$2
    shift 2
    local dir out
    dir=$(mktemp -d)
    cp "$data"/* "$dir"/
    out=$(cd "$dir" && ZOV_BOXES=stderr "$driver" "$@" 2>&1 | grep -E '^\[|^  answer: ')
    if [ "$out" = "$expected" ]; then
        echo "ok   $name"
    else
        echo "FAIL $name: got"; echo "$out"; echo "expected"; echo "$expected"
        failures=$((failures + 1))
    fi
    rm -rf "$dir"
}
box='[DLL Code: Internal Error] D32ZQProcess:'
boxes "empty request" "$box *lpszRequestString == 0
$box apszTransactionCode == NULL
  answer: NINVALID REQUEST" ''
boxes "empty request after a start-up" "  answer: 
$box *lpszRequestString == 0
$box apszTransactionCode == NULL
  answer: NINVALID REQUEST" '"I1"' ''
boxes "only delimiters" "$box apszTransactionCode == NULL
  answer: NINVALID REQUEST" '","'
check "unknown code" true 'answer: NINVALID REQUEST$' 'AVS' '"ZZ","1"'
check "unknown code after an approved request" true 'answer: NINVALID REQUEST$' \
  'answer: YINVALID' '"U1","001"' '"ZZ","1"'
check "missing set file" 'rm VANDRELL.SET' 'VANDRELL.SET is missing' '' '"I1"'
check "empty set file" ': > VANDRELL.SET' 'VANDRELL.SET is empty' '' '"I1"'
check "request after a missing set file" 'rm VANDRELL.SET' \
    'answer: NERROR 0: .*VANDRELL.SET is missing' '' "$sale"
check "missing message file" 'rm VANDRELL.MSG' 'Message file .*VANDRELL.MSG is missing' \
    'msg# ' '"I1"' "$sale"
check "request after a missing message file" 'rm VANDRELL.MSG' \
    'answer: NMessage file .*VANDRELL.MSG is missing' 'msg# ' "$sale"
check "uncreatable data directory" \
    "sed -i '2s|\"8\",\"\",|\"8\",\"/proc/nope/data\",|' VANDRELL.SET" \
    'answer: NData directory /proc/nope/data/ cannot be created$' '' '"I1"' "$sale"
check "deleted folder" true 'answer: NInstallation folder .* is missing$' 'MODEM' '"I1"' \
    '!rm -rf "$PWD"' "$sale"
long=$(printf '%9960s' '' | tr ' ' 'A')
check "a 9,960-character fifth field" true 'answer: NINVALID REQUEST$' 'AVS' '"I1"' \
    "\"C1\",\"4111111111111111\",\"1227\",\"1.00\",\"$long\""
check "a field one longer than its form allows" true 'answer: NINVALID REQUEST$' '' '"I1"' \
    '"C1","4111111111111111","1227","1.00","","12345678901"'
check "a field as long as its form allows" true 'answer: N' 'INVALID REQUEST' '"I1"' \
    '"C1","4111111111111111","1227","1.00","","1234567890"'
check "nothing to rename is not traced" true 'answer: ' 'CANNOT RENAME' '"I1","-XF"' '"ZZ"'

exit $((failures != 0))
