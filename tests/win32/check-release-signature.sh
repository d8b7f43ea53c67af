#!/usr/bin/env bash
# Usage: check-release-signature.sh PROGRAM ROOT_CERTIFICATE
# The program's Authenticode signature verifies: its digest matches the program's bytes, and
# the signer's certificate chains to ROOT_CERTIFICATE (the project's test root, or the vendor's
# root for a release signed with the vendor's certificate). Prints the signer and the signing
# time.
set -euo pipefail
exe=$1
root=$2
name=$(basename "$exe")
if ! report=$(osslsigncode verify -CAfile "$root" -in "$exe" 2>&1); then
    echo "$report"
    echo "$name: the signature does not verify against $root"
    exit 1
fi
grep -q '^Signature verification: ok' <<<"$report" || {
    echo "$report"
    echo "$name: no verified signature"
    exit 1
}
echo "$name: signed by $(sed -n 's/^[[:space:]]*Subject: //p' <<<"$report" | head -1)," \
    "$(grep -m1 -i 'signing time' <<<"$report" | sed 's/^[[:space:]]*//')"
