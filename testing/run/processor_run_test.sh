#!/usr/bin/env bash
# One request as a user sends it: the request driver in a process of its own against the
# simulated host on a pseudo-terminal, in a copy of the sample installation whose Visa line is
# switched to the case's processor. Usage: processor_run_test.sh HOSTSIM DRIVER DATA CASE
#   avs_v         "C5" with ZIP and street on V: the approval, then the address letter
#   avs_v_lower   the same with a lower-case letter in the host's column: the approval and "U"
#   avs_v_no_host the same with nothing on the line: declined, no I/O error
#   avs_C         a mail-order sale on C with ZIP and street: the direct-marketing block behind the
#                 sequence block (customer code, date, the merchant's telephone)
#   avs_C_auth    "C5" on C: an authorization only, so no direct-marketing block
#   sequence_G    the host receives G's sequence number before the amount
#   sequence_y    the host receives y's sequence digits and sequence field
#   limit_c       an amount wider than c's amount field: declined, nothing recorded
#   mail_order_4  a mail-order merchant's sale on 4: marker, code, amount and the card-not-present
#                 block, without the industry detail and without address data
#   mail_order_4_zip  the same with a ZIP: the address-data marker in front
#   mail_order_4_marker  the same as mail_order_4 with the options line's field 12 set: the
#                 address-verification marker behind the card-not-present block
#   serve_remote  "HB" on a menu that offers it: the engine polls its remote system with ENQ, answers
#                 the remote's request (one whose header is too short: "INVALID REQUEST") and
#                 ends when the remote cancels
#   settle_S      a sale on S that the host approved, then the batch settled: its detail record
#                 reaches the host and the sale leaves the open batch for the settled one
set -euo pipefail
hostsim=$1 driver=$2 data=$3 case=$4
work=$(mktemp -d)
host=
cleanup() { [ -z "$host" ] || kill "$host" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
cp "$data"/* "$work"/
cd "$work"
fail() { echo "FAIL ($case): $1"; echo "$out"; [ ! -f received ] || cat received; exit 1; }

processor=V approval= industry= before= remote= option12=
sale='"C1","4111111111111111","1227","1.00"'
avs='"C5","4111111111111111","1227","1.00","62701","100 MAIN STREET"'
case $case in
    avs_v | avs_v_no_host)
        # V puts the letter in column 45 of its reply.
        approval=$(printf '%-44sY' "AUTHORIZATION 00123456") request=$avs ;;
    avs_v_lower) approval=$(printf '%-44sy' "AUTHORIZATION 00123456") request=$avs ;;
    avs_C) processor=C industry=M request='"C1","4111111111111111","1227","1.00","62701","100 MAIN STREET"' ;;
    avs_C_auth) processor=C request=$avs ;;
    sequence_G) processor=G request=$sale ;;
    sequence_y) processor=y request=$sale ;;
    limit_c) processor=c request='"C1","4111111111111111","1227","99999.00"' ;;
    serve_remote)
        # A remote request: a header of 27 characters, "@", the entry type and the items.
        remote=$(printf '0123456789ABCDEF    GHIJKLM@K4111111111111111\0341228\034\0341234\034C1')
        request='"HB"' ;;
    settle_S) processor=S before=$sale request='"ST"' ;;
    mail_order_4) processor=4 industry=M request=$sale ;;
    mail_order_4_marker) processor=4 industry=M option12=Y request=$sale ;;
    mail_order_4_zip) processor=4 industry=M request='"C1","4111111111111111","1227","1.00","62701"' ;;
    *) echo "unknown case $case"; exit 2 ;;
esac
sed -i "3s/\"V\",\"0\",\"VISA\"/\"$processor\",\"$processor\",\"VISA\"/" VANDRELL.SET
grep -q "\"$processor\",\"$processor\",\"VISA\"" VANDRELL.SET || { echo "set file not edited"; exit 1; }
if [ -n "$industry" ]; then
    # The merchant's industry letter, the eleventh field of the merchant line.
    sed -i "2s/^\(\(\"[^\"]*\",\)\{10\}\)\"R\"/\1\"$industry\"/" VANDRELL.SET
    grep -q "^\(\"[^\"]*\",\)\{10\}\"$industry\"" VANDRELL.SET || { echo "industry not set"; exit 1; }
fi
if [ -n "$option12" ]; then
    # Field 12 of the options line (the code field first, so the fourteenth).
    sed -i "17s/^\(\(\"[^\"]*\",\)\{13\}\)\"N\"/\1\"$option12\"/" VANDRELL.SET
    grep -q "^\(\"[^\"]*\",\)\{13\}\"$option12\"" VANDRELL.SET || { echo "option not set"; exit 1; }
fi

if [ -n "$remote" ]; then
    # The installation's menu offers serving the remote system; its requests go to a group file.
    sed -i 's/^"SETTLE BATCH",/"REMOTE REQUESTS","aSHB REMOTE REQUESTS,'"'"'SERVE THE REMOTE SYSTEM'"'"' "\n&/' \
        VANDRELL.MNU
    sed -i "2s|\"217-555-0100\",\"\"|\"217-555-0100\",\"$work/GROUP.DAT\"|" VANDRELL.SET
fi
port=/nonexistent/COM1
if [ "$case" != avs_v_no_host ]; then
    mkfifo hostsim.line
    "$hostsim" --record received ${approval:+--approval "$approval"} ${remote:+--remote "$remote"} \
        > hostsim.line &
    host=$!
    port=
    read -r port < hostsim.line || true
    [ -n "$port" ] || { echo "FAIL: the simulated host did not start"; exit 1; }
fi
if [ -n "$before" ]; then
    out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' "$before" 2>&1) || true
    [ "$(sed -n 's/^  answer: //p' <<<"$out" | tail -1)" = Y123456 ] || fail "not approved first"
fi
out=$(ZOV_SERIAL_COM1=$port "$driver" '"I1","-XF"' "$request" 2>&1) || true
if [ -n "$host" ]; then
    kill "$host"
    wait "$host" || true
    host=
fi
answer=$(sed -n 's/^  answer: //p' <<<"$out" | tail -1)
if grep -qs "I/O error" ZQCOMDBG || grep -q "I/O error" <<<"$out"; then fail "I/O error"; fi
fs='{FS}'
case $case in
    avs_v)
        [ "$answer" = "Y123456Y " ] || fail "answer '$answer', not the approval and letter Y" ;;
    avs_v_lower)
        [ "$answer" = "Y123456U " ] || fail "answer '$answer', not the approval and letter U" ;;
    avs_C | avs_C_auth)
        # The 26-character amount block, the sequence block, then (for the sale) "DM": the
        # customer code in 25 characters, the date as YYMMDD and the telephone 217-555-0100.
        block='0000100 1 {18}'  # 26 characters and the prefix
        marketing="${fs}DM.{25}[0-9]{6}\(217\)555-0100"
        [ "$case" = avs_C ] || marketing=
        grep -Eq "^VI.*${block}${fs}CS[0-9]{6}${marketing}${fs}V1 62701 +100 MAIN STREET" \
            received || fail "not C's blocks" ;;
    avs_v_no_host)
        [ "${answer:0:1}" = N ] || fail "answer '$answer' is no decline" ;;
    sequence_G)
        # "3", the sequence number and FS before the amount.
        grep -q "${fs}3000001${fs}01.00" received || fail "no sequence number before the amount" ;;
    sequence_y)
        # The amount block starts with the number's last four digits; the number follows it.
        grep -q "${fs}000100000000${fs}000001${fs}" received || fail "no sequence number" ;;
    limit_c)
        [ "${answer:0:1}" = N ] || fail "answer '$answer' is no decline"
        [ ! -s received ] || fail "something was sent"
        if grep -qs '"A' VANDRELC.000; then fail "an approved record"; fi ;;
    mail_order_4_marker)
        grep -q "${fs}A014Y \{21\}0\{24\}A048T\$" received || fail "no marker behind the block" ;;
    mail_order_4 | mail_order_4_zip)
        # After the code byte "l" (keyed) the marker, whose first character the header takes;
        # the block "A014Y", 19 blanks, the market kind, a blank and 24 zeros ends the message.
        marker='@H@'
        [ "$case" = mail_order_4 ] || marker='@HA@H@@'
        grep -q "^VI${fs}l${marker}${fs}[^{]*${fs}100${fs}4111111111111111${fs}1227${fs}A014Y \{21\}0\{24\}\$" \
            received || fail "not the mail-order message"
        if grep -q "NO MENU" <<<"$out"; then fail "no menu"; fi ;;
    serve_remote)
        [ "$answer" = NCANCELLED ] || fail "answer '$answer': not ended by the remote's cancel"
        # The answer block the remote acknowledged: its own characters 24-36 first.
        grep -q "^JKLM@K4111111.*INVALID REQUEST" received || fail "no answer to the remote" ;;
    settle_S)
        [ "${answer:0:1}" = Y ] || fail "answer '$answer': the pass was not settled"
        # S's detail record: the account left-justified in 25 characters, then the expiry.
        grep -q "^${fs}b0001 .*4111111111111111 \{9\}1227" received || fail "no detail record"
        if grep -qs '^"C1"' VANDRELV.000; then fail "the sale is still open"; fi
        grep -qs '^"ST","1.00","1"' VANDRELV.[0-9]* || fail "no settled batch of one sale" ;;
esac
echo "case $case as its processor says"
