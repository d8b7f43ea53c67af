#!/usr/bin/env bash
# Makes the project's test signing certificate and its own test root, as committed here. Run
# again only to replace them (they are valid for 20 years from the day they were made):
#   test-root.pem, test-root.key            "Tarvik Test Root (test only)", a CA of its own
#   test-codesign.pem, test-codesign.key    "Tarvik Lunar Tapestry (test certificate)",
#                                            code signing, issued by the test root
# Neither is trusted by any Windows: a build signed with them shows the signature, but still an
# unknown publisher. A release is signed with the vendor's certificate (README.md).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
days=7305
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days $days -keyout test-root.key \
    -out test-root.pem -subj "/O=Tarvik/CN=Tarvik Test Root (test only)" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl req -newkey rsa:2048 -nodes -sha256 -keyout test-codesign.key -out test-codesign.csr \
    -subj "/O=Tarvik/CN=Tarvik Lunar Tapestry (test certificate)"
cat >test-codesign.ext <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
EXT
openssl x509 -req -in test-codesign.csr -CA test-root.pem -CAkey test-root.key -set_serial 2 \
    -sha256 -days $days -extfile test-codesign.ext -out test-codesign.pem
rm -f test-codesign.csr test-codesign.ext
