#!/usr/bin/env bash
# Usage: sign-program.sh PROGRAM DESCRIPTION
# Signs a Windows program in place with an Authenticode signature (osslsigncode, SHA-256):
# with the vendor's certificate when LT_SIGN_PKCS12 names its PKCS#12 file (LT_SIGN_PASSWORD
# its password, if it has one), otherwise with the project's test certificate (test-codesign.*
# here, issued by test-root.pem). The signing time is fixed (LT_SIGN_TIME, seconds since 1970,
# overrides it) and no time-stamp server is asked, so that one commit gives the same signed
# bytes on every build; a release that must outlive its certificate is counter-signed by a
# time-stamp server afterwards (README.md).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1
description=$2
signingTime=${LT_SIGN_TIME:-1797141600}  # 13 December 2026 06:00:00 UTC

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${LT_SIGN_PKCS12:-}" ]; then
    credentials=(-pkcs12 "$LT_SIGN_PKCS12")
    if [ -n "${LT_SIGN_PASSWORD:-}" ]; then
        # Through a file of this user's alone, not on a command line that others can list.
        (umask 077 && printf '%s' "$LT_SIGN_PASSWORD" >"$work/password")
        credentials+=(-readpass "$work/password")
    fi
else
    credentials=(-certs "$here/test-codesign.pem" -key "$here/test-codesign.key")
fi
osslsigncode sign "${credentials[@]}" -h sha256 -n "$description" -time "$signingTime" \
    -in "$program" -out "$work/signed" >"$work/log" 2>&1 || {
    cat "$work/log"
    echo "signing $program failed"
    exit 1
}
cat "$work/signed" >"$program"
