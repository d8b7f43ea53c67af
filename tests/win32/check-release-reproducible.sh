#!/usr/bin/env bash
# Usage: check-release-reproducible.sh SETUP_EXE SOURCE_DIR BINARY_DIR PACKER PAYLOAD_RAR
#                                      STAGED_FOLDER PAYLOAD_NAME...
# Two builds of one commit must give the same setup.exe byte for byte. What would differ
# between them: the link time stamp, the build's folders written into the program, and the
# payload's entry times (taken from the checkout's files). This checks each of them: the
# time stamp is 0, neither folder appears in the program, and packing the payload again from
# copies with other file times, in another folder and another time zone, gives the very
# archive the build embedded.
set -euo pipefail
exe=$1 sourceDir=$2 binaryDir=$3 packer=$4 payload=$5 staged=$6
shift 6
status=0

# The COFF header's TimeDateStamp: 4 bytes, 8 bytes into the "PE" header.
number() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
peAt=$(number "$exe" 60)
stamp=$(number "$exe" $((peAt + 8)))
echo "link time stamp: $stamp"
if [ "$stamp" != 0 ]; then
    echo "setup.exe carries a link time stamp"
    status=1
fi

for folder in "$sourceDir" "$binaryDir"; do
    if grep -aqF "$folder" "$exe"; then
        echo "setup.exe holds the build folder $folder"
        status=1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hashes=()
for run in "first TZ=JST-9 2001-02-03 04:05:06" "second TZ=EST5 2026-12-12 18:00:00"; do
    read -r name zone date time <<<"$run"
    mkdir -p "$work/$name/sources"
    sources=()
    for file in "$@"; do
        cp "$staged/$file" "$work/$name/sources/"
        touch -d "$date $time" "$work/$name/sources/$file"
        sources+=("$work/$name/sources/$file")
    done
    joinedSources=$(IFS='|'; echo "${sources[*]}")
    joinedNames=$(IFS='|'; echo "$*")
    env "$zone" cmake -DPACKER="$packer" -DARCHIVE="$work/$name/payload.rar" \
        -DINFO="$work/$name/PayloadInfo.h" -DSTAGE_DIR="$work/$name/stage" \
        "-DSOURCES=$joinedSources" "-DNAMES=$joinedNames" \
        -P "$sourceDir/payload/PackPayload.cmake" >/dev/null
    hashes+=("$(sha256sum <"$work/$name/payload.rar" | cut -d' ' -f1)")
done
built=$(sha256sum <"$payload" | cut -d' ' -f1)
echo "payload archive sha256: built $built, repacked ${hashes[0]} and ${hashes[1]}"
if [ "${hashes[0]}" != "$built" ] || [ "${hashes[1]}" != "$built" ]; then
    echo "packing the payload again gave another archive"
    status=1
fi
echo "setup.exe sha256: $(sha256sum <"$exe" | cut -d' ' -f1)"
exit $status
