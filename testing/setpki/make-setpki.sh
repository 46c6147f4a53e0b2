#!/bin/sh
# Makes the test certificate set of every secure-payment line: a root, a brand CA, a geopolitical
# CA, the cardholder, merchant and gateway CAs below it and one end entity each. The set is
# checked in; run this only to replace it (the keys and signatures change, the layout does not).
# Validity and private-key periods run from 2020 to 2049 so the checked-in set never expires.
# With the argument "revocation" the certificates stay and only what revokes is made again: a
# second cardholder, the cardholder CA's CRL revoking it, the brand CRL identifiers of BrandX
# (one signed by the brand CA, one by the merchant CA) and the next-generation root. With
# "purchase" only the purchase trials' merchant (below) is made.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK="$work"

# The HTTPS set of the card payment line's service stand-in: a private CA and three server
# certificates under it, for 127.0.0.1 (valid to 2049), for another name, and for another name
# and expired in 2001. With the argument "tls" only this set is made.
tls_set() {
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out tls-ca.key 2>/dev/null
    openssl req -new -x509 -key tls-ca.key -subj "/O=Payment Test/CN=Payment Test CA" \
        -days 10950 -set_serial 1 -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" -out tls-ca.pem
    cat > "$WORK/tls.cnf" <<'T'
[ca]
default_ca = tlsca
[tlsca]
database = $ENV::WORK/tls-index.txt
new_certs_dir = $ENV::WORK
serial = $ENV::WORK/tls-serial
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[anything]
organizationName = optional
commonName = optional
T
    n=2
    for spec in "tls-server|IP:127.0.0.1,DNS:localhost|127.0.0.1|20200101000000Z|20491231235959Z" \
                "tls-wrongname|DNS:wrong.invalid|wrong.invalid|20200101000000Z|20491231235959Z" \
                "tls-expired|DNS:wrong.invalid|wrong.invalid|20000101000000Z|20010101000000Z"; do
        IFS="|" read -r name san cn start end <<EOT
$spec
EOT
        openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$name.key" 2>/dev/null
        openssl req -new -key "$name.key" -subj "/O=Payment Test/CN=$cn" -out "$WORK/$name.csr"
        printf 'subjectAltName = %s\nextendedKeyUsage = serverAuth\n' "$san" > "$WORK/$name.ext"
        : > "$WORK/tls-index.txt"
        printf '%02d\n' "$n" > "$WORK/tls-serial"
        openssl ca -batch -notext -config "$WORK/tls.cnf" -cert tls-ca.pem -keyfile tls-ca.key \
            -in "$WORK/$name.csr" -out "$name.pem" -extfile "$WORK/$name.ext" \
            -startdate "$start" -enddate "$end" 2>"$WORK/err" >/dev/null ||
            { cat "$WORK/err" >&2; exit 1; }
        n=$((n + 1))
    done
}
if [ "${1:-}" = tls ]; then
    tls_set
    exit 0
fi

der_hex() { # genconf section file -> hex of the DER value
    openssl asn1parse -genconf "$1" -noout -out "$work/v.der" >/dev/null
    od -An -v -tx1 "$work/v.der" | tr -d ' \n' | sed 's/\(..\)/\1:/g; s/:$//'
}

# The certificate-type bit string of each level: named bit 0 (cardholder) to 8 (root).
certtype() { # named bit -> DER of the bit string, trailing zero bits removed
    case $1 in
    0) echo 03:02:07:80 ;; 1) echo 03:02:06:40 ;; 2) echo 03:02:05:20 ;; 3) echo 03:02:04:10 ;;
    4) echo 03:02:03:08 ;; 5) echo 03:02:02:04 ;; 6) echo 03:02:01:02 ;; 7) echo 03:02:00:01 ;;
    8) echo 03:03:07:00:80 ;;
    esac
}

cat > "$work/pkup.cnf" <<'T'
asn1 = SEQUENCE:period
[period]
notBefore = IMPLICIT:0,GENTIME:20200101000000Z
notAfter = IMPLICIT:1,GENTIME:20491231235959Z
T
PKUP=$(der_hex "$work/pkup.cnf")

if [ "${1:-}" != revocation ] && [ "${1:-}" != purchase ]; then
for k in root root2; do
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$k.key" 2>/dev/null
done
for k in bca gca cca mca pca cardholder merchant gateway; do
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$k.key" 2>/dev/null
done
fi

# hashedRootKey: the detached SHA-1 digest (content type rootKeyThumb) of the next root's key.
openssl pkey -in root2.key -pubout -outform DER -out "$work/root2.spki"
THUMB=$(openssl dgst -sha1 -binary "$work/root2.spki" | od -An -v -tx1 | tr -d ' \n')
cat > "$work/hrk.cnf" <<T
asn1 = SEQUENCE:thumb
[thumb]
dd = SEQUENCE:dd
[dd]
version = INTEGER:0
alg = SEQUENCE:sha1
info = SEQUENCE:info
digest = FORMAT:HEX,OCTETSTRING:$THUMB
[sha1]
oid = OID:1.3.14.3.2.26
null = NULL
[info]
type = OID:2.23.42.3.0.0
T
HRK=$(der_hex "$work/hrk.cnf")

cat > "$work/merdata.cnf" <<'T'
asn1 = SEQUENCE:mer
[mer]
merID = VISIBLESTRING:MER-0001
bin = NUMERICSTRING:654321
names = SEQUENCE:names
country = INTEGER:840
[names]
n1 = SEQUENCE:n1
[n1]
name = EXPLICIT:1,VISIBLESTRING:BrandX Shop
city = EXPLICIT:2,VISIBLESTRING:Springfield
country = EXPLICIT:5,VISIBLESTRING:US
T
MERDATA=$(der_hex "$work/merdata.cnf")

cat > "$work/ca.cnf" <<'T'
[ca]
default_ca = setca
[setca]
database = $ENV::WORK/index.txt
new_certs_dir = $ENV::WORK
serial = $ENV::WORK/serial
default_md = sha1
policy = anything
unique_subject = no
email_in_dn = no
[anything]
countryName = optional
organizationName = optional
organizationalUnitName = optional
commonName = optional
[req]
distinguished_name = dn
prompt = no
[dn]
T


# name|issuer|serial|type bit|key usage|path length (- for an end entity)|subject|extra
issue() {
while IFS="|" read -r name issuer serial bit usage plen subject extra; do
    [ -n "$name" ] || continue
    {
        echo "subjectKeyIdentifier = hash"
        if [ "$issuer" = "$name" ]; then
            echo "authorityKeyIdentifier = keyid"
        else
            echo "authorityKeyIdentifier = keyid, issuer:always"
        fi
        echo "keyUsage = critical, $usage"
        [ "$plen" = - ] || echo "basicConstraints = critical, CA:TRUE, pathlen:$plen"
        echo "2.5.29.16 = DER:$PKUP"
        echo "2.23.42.7.1 = DER:$(certtype "$bit")"
        case $extra in
        hrk) echo "2.23.42.7.0 = DER:$HRK" ;;
        mer) echo "2.23.42.7.2 = DER:$MERDATA" ;;
        esac
    } > "$work/$name.ext"
    openssl req -new -key "$name.key" -subj "$subject" -out "$work/$name.csr" \
        -config "$work/ca.cnf"
    : > "$work/index.txt"
    if [ "$issuer" = "$name" ]; then
        signer="-selfsign -keyfile $name.key"
    else
        signer="-cert $issuer.pem -keyfile $issuer.key"
    fi
    printf '%s\n' "$serial" > "$work/serial"
    # shellcheck disable=SC2086
    openssl ca -batch -notext -config "$work/ca.cnf" $signer \
        -in "$work/$name.csr" -out "$name.pem" -extfile "$work/$name.ext" \
        -startdate 20200101000000Z -enddate 20491231235959Z -preserveDN \
        2>"$work/err" >/dev/null || { cat "$work/err" >&2; exit 1; }
    openssl x509 -in "$name.pem" -outform DER -out "$name.der"
done
}

# The merchant of the purchase trials, for acquirer BIN 000042: a signature certificate and a
# key-exchange certificate. With the argument "purchase" only these are made.
purchase_set() {
    sed 's/MER-0001/MER-0042/; s/654321/000042/' "$work/merdata.cnf" > "$work/merdata42.cnf"
    MERDATA=$(der_hex "$work/merdata42.cnf")
    for k in merchant42 merchant42x; do
        openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$k.key" 2>/dev/null
    done
    issue <<'L'
merchant42|mca|0C|1|digitalSignature|-|/C=US/O=BrandX/CN=Merchant 42|mer
merchant42x|mca|0D|1|keyEncipherment|-|/C=US/O=BrandX/CN=Merchant 42|mer
L
}
if [ "${1:-}" = purchase ]; then
    purchase_set
    exit 0
fi

if [ "${1:-}" != revocation ]; then
issue <<'L'
root|root|01|8|keyCertSign, cRLSign|3|/C=US/O=SET Test Root/CN=Root CA|hrk
bca|root|02|7|keyCertSign, cRLSign|2|/C=US/O=BrandX/CN=Brand CA|
gca|bca|03|6|keyCertSign, cRLSign|1|/C=US/O=BrandX/CN=Geopolitical CA|
cca|gca|04|3|keyCertSign, cRLSign|0|/C=US/O=BrandX/CN=Cardholder CA|
mca|gca|05|4|keyCertSign, cRLSign|0|/C=US/O=BrandX/CN=Merchant CA|
pca|gca|06|5|keyCertSign, cRLSign|0|/C=US/O=BrandX/CN=Gateway CA|
cardholder|cca|07|0|digitalSignature|-|/C=US/O=BrandX/CN=Cardholder 1|
merchant|mca|08|1|digitalSignature|-|/C=US/O=BrandX/CN=Merchant 1|mer
gateway|pca|09|2|keyEncipherment|-|/C=US/O=BrandX/CN=123456:Gateway 7|
L
(purchase_set)
fi

# ---- revocation
[ -f cardholder2.key ] && [ "${1:-}" = revocation ] ||
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out cardholder2.key 2>/dev/null
issue <<'L'
cardholder2|cca|0A|0|digitalSignature|-|/C=US/O=BrandX/CN=Cardholder 2|
root2|root2|0B|8|keyCertSign, cRLSign|3|/C=US/O=SET Test Root/CN=Root CA 2|
L

# The cardholder CA's version 2 CRL, number 1, revoking the second cardholder.
: > "$work/index.txt"
printf '01\n' > "$work/crlnumber"
cat >> "$work/ca.cnf" <<'T'
[crlca]
database = $ENV::WORK/index.txt
crlnumber = $ENV::WORK/crlnumber
default_md = sha1
crl_extensions = crlext
[crlext]
authorityKeyIdentifier = keyid, issuer:always
T
openssl ca -config "$work/ca.cnf" -name crlca -cert cca.pem -keyfile cca.key \
    -revoke cardholder2.pem 2>"$work/err" >/dev/null || { cat "$work/err" >&2; exit 1; }
openssl ca -config "$work/ca.cnf" -name crlca -cert cca.pem -keyfile cca.key -gencrl \
    -crl_lastupdate 20200101000000Z -crl_nextupdate 20491231235959Z -out cca-crl.pem \
    2>"$work/err" >/dev/null || { cat "$work/err" >&2; exit 1; }
openssl crl -in cca-crl.pem -outform DER -out cca-crl.der
rm -f cca-crl.pem

# A Name as the certificates carry it: country printable, the rest UTF-8.
name_conf() { # section country organization common-name
    cat <<T
[$1]
c = SET:$1_c
o = SET:$1_o
cn = SET:$1_cn
[$1_c]
a = SEQUENCE:$1_ca
[$1_ca]
t = OID:countryName
v = PRINTABLESTRING:$2
[$1_o]
a = SEQUENCE:$1_oa
[$1_oa]
t = OID:organizationName
v = UTF8:$3
[$1_cn]
a = SEQUENCE:$1_cna
[$1_cna]
t = OID:commonName
v = UTF8:$4
T
}

# BCI of BrandX listing that CRL; the authority key identifier names the signer by its issuer
# and serial number. Signed over the unsigned part, then the whole made again with the signature.
bci() { # output signer-key signer-issuer(o|cn) signer-serial
    {
        cat <<T
asn1 = SEQUENCE:bci
[ubci]
version = INTEGER:0
seq = INTEGER:1
brand = VISIBLESTRING:BrandX
nb = GENTIME:20200101000000Z
na = GENTIME:20491231235959Z
crls = IMPLICIT:0,SEQUENCE:crlids
exts = IMPLICIT:1,SEQUENCE:exts
[crlids]
c1 = SEQUENCE:crlid1
[crlid1]
name = SEQUENCE:ccaname
num = INTEGER:1
[exts]
e1 = SEQUENCE:akiext
[akiext]
id = OID:authorityKeyIdentifier
v = OCTWRAP,SEQUENCE:aki
[aki]
issuer = IMPLICIT:1,SEQUENCE:gns
serial = IMPLICIT:2,INTEGER:$4
[gns]
dn = EXPLICIT:4,SEQUENCE:signername
[sha1rsa]
oid = OID:sha1WithRSAEncryption
null = NULL
T
        name_conf ccaname US BrandX "Cardholder CA"
        name_conf signername US "${3%%|*}" "${3#*|}"
    } > "$work/bci.cnf"
    sed 's/^asn1 = SEQUENCE:bci$/asn1 = SEQUENCE:ubci/' "$work/bci.cnf" > "$work/ubci.cnf"
    openssl asn1parse -genconf "$work/ubci.cnf" -noout -out "$work/ubci.der" >/dev/null
    sig=$(openssl dgst -sha1 -sign "$2" "$work/ubci.der" | od -An -v -tx1 | tr -d ' \n')
    printf '[bci]\ntbs = SEQUENCE:ubci\nalg = SEQUENCE:sha1rsa\nsig = FORMAT:HEX,BITSTRING:%s\n' \
        "$sig" >> "$work/bci.cnf"
    openssl asn1parse -genconf "$work/bci.cnf" -noout -out "$1" >/dev/null
}
bci bci-bca.der bca.key "SET Test Root|Root CA" 2
bci bci-mca.der mca.key "BrandX|Geopolitical CA" 5
rm -f root2.pem
[ "${1:-}" = revocation ] || tls_set
