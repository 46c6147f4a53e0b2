#!/bin/sh
# The driver as make run-securelib runs it, in a folder of its own: the digest of "abc123", then
# a signature that the openssl command line verifies with the public key the driver wrote.
set -eu
driver=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$driver" abc123 > out.txt
cat out.txt
grep -qx 'encryption string digest (MD5): e99a18c428cb38d5f260853678922e03' out.txt
openssl dgst -sha1 -verify securelib.pub.der -keyform DER -signature order.txt.sig order.txt
