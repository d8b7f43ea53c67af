#!/usr/bin/env bash
# Exit statuses and messages of ltarc list/test/extract on good, damaged and foreign input.
# Usage: ltarc-commands.sh LTARC FIXTURE_DIR
set -u
ltarc=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect WHAT STATUS STDERR_PATTERN -- COMMAND...
    local what=$1 status=$2 pattern=$3
    shift 4
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [ "$got" != "$status" ] || ! grep -q -- "$pattern" "$work/err" "$work/out"; then
        echo "FAIL: $what: status $got (want $status), output:"
        cat "$work/out" "$work/err"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}

solid="$fixtures/independent-rar20/c25_solid_basic.rar"
expect "list a good archive" 0 "s6_switch_first.txt" -- "$ltarc" list "$solid"
expect "test a good archive" 0 "all entries are good" -- "$ltarc" test "$solid"
expect "extract a good archive" 0 "all entries extracted" -- "$ltarc" extract "$solid" "$work/out-dir"
cmp -s "$work/out-dir/s6_switch_first.txt" "$fixtures/independent-rar20/expected/c25_solid_basic/s6_switch_first.txt" ||
    { echo "FAIL: extracted bytes differ"; failures=$((failures + 1)); }

# Flip one byte in the packed data of the single entry: its CRC must fail.
damaged="$work/damaged.rar"
cp "$fixtures/independent-rar20/c12_table_switches.rar" "$damaged"
printf '\x55' | dd of="$damaged" bs=1 seek=200 conv=notrunc status=none
expect "test a damaged entry" 1 "result 3: switches.bin: damaged" -- "$ltarc" test "$damaged"
expect "extract a damaged entry" 1 "result 3" -- "$ltarc" extract "$damaged" "$work/damaged-dir"
[ ! -e "$work/damaged-dir/switches.bin" ] || { echo "FAIL: damaged entry left behind"; failures=$((failures + 1)); }

# Damaged archives: each must fail (exit 1) with its own message, never "all entries ...".
# The archive is packed here: marker (7 bytes), main header (13), then the file header of a.txt.
printf 'alpha\n' >"$work/a.txt"
(cd "$work" && "$ltarc" pack --store good.rar a.txt) || { echo "FAIL: pack"; failures=$((failures + 1)); }
good="$work/good.rar"
patch() {  # patch NAME OFFSET BYTES(octal escapes): a copy of good.rar with bytes replaced
    cp "$good" "$work/$1"
    printf "$3" | dd of="$work/$1" bs=1 seek="$2" conv=notrunc status=none
}
patch main-size-0.rar 12 '\000\000'
patch main-size-5.rar 12 '\005\000'
patch main-size-7.rar 12 '\007\000'
patch main-size-12.rar 12 '\014\000'
patch file-size-6.rar 25 '\006\000'
patch packed-2gib.rar 30 '\200'
patch main-crc.rar 7 '\000\000'
head -c 35 "$good" >"$work/cut-header.rar"
head -c "$(($(wc -c <"$good") - 2))" "$good" >"$work/cut-data.rar"
{ cat "$good"; printf 'xyz'; } >"$work/trailing.rar"
while read -r name pattern; do
    expect "test $name" 1 "$pattern" -- "$ltarc" test "$work/$name"
    rm -rf "$work/damaged-out"
    expect "extract $name" 1 "$pattern" -- "$ltarc" extract "$work/$name" "$work/damaged-out"
done <<'CASES'
main-size-0.rar result 14
main-size-5.rar result 14
main-size-7.rar result 14
main-size-12.rar result 14
file-size-6.rar result 14
packed-2gib.rar result 14
cut-header.rar Unexpected end of file
cut-data.rar Unexpected end of file
trailing.rar Unexpected end of file
main-crc.rar Broken header
CASES

# extract refuses to replace a file unless -f is given.
mkdir -p "$work/again"
printf 'mine\n' >"$work/again/a.txt"
expect "extract over an existing file" 1 "already exists" -- "$ltarc" extract "$good" "$work/again"
grep -q mine "$work/again/a.txt" || { echo "FAIL: existing file replaced without -f"; failures=$((failures + 1)); }
expect "extract -f over an existing file" 0 "all entries extracted" -- "$ltarc" extract -f "$good" "$work/again"
grep -q alpha "$work/again/a.txt" || { echo "FAIL: -f did not replace"; failures=$((failures + 1)); }

# Paths longer than Windows' 259 characters: Linux takes them, and so does ltarc there, for
# the archive read and the files written.
long="$work"
while [ ${#long} -le 300 ]; do long="$long/a-folder-name-of-forty-characters-length"; done
mkdir -p "$long"
cp "$solid" "$long/solid.rar"
expect "extract into a folder longer than 259 bytes" 0 "all entries extracted" -- "$ltarc" extract "$long/solid.rar" "$long/out"
cmp -s "$long/out/s6_switch_first.txt" "$fixtures/independent-rar20/expected/c25_solid_basic/s6_switch_first.txt" ||
    { echo "FAIL: bytes extracted into the long folder differ"; failures=$((failures + 1)); }

# Names with control characters are printed escaped.
esc=$(printf 'bell\007\033[2J.txt')
printf 'x' >"$work/$esc"
(cd "$work" && "$ltarc" pack --store named.rar "$esc") || { echo "FAIL: pack named"; failures=$((failures + 1)); }
expect "list escapes control characters" 0 'bell\\x07\\x1b\[2J.txt' -- "$ltarc" list "$work/named.rar"
if "$ltarc" list "$work/named.rar" | grep -q "$(printf '\033')"; then
    echo "FAIL: a raw escape character was printed"; failures=$((failures + 1))
fi
# A file system that fills up part-way: the write failure is reported, nothing half-written
# stays, and the older file at that name survives even with -f.
full="$work/full"
mkdir -p "$full"
if mount -t tmpfs -o size=64k lt-full "$full" 2>/dev/null; then
    head -c 200000 /dev/urandom >"$work/big.bin"
    printf 'small\n' >"$work/small.txt"
    (cd "$work" && "$ltarc" pack --store big.rar small.txt big.bin) || { echo "FAIL: pack big"; failures=$((failures + 1)); }
    printf 'older\n' >"$full/big.bin"
    expect "extract onto a full file system" 1 "result 12: big.bin" -- "$ltarc" extract -f "$work/big.rar" "$full"
    grep -q older "$full/big.bin" || { echo "FAIL: the older file was lost"; failures=$((failures + 1)); }
    [ "$(ls "$full" | sort | tr '\n' ' ')" = "big.bin small.txt " ] ||
        { echo "FAIL: the full file system holds: $(ls "$full")"; failures=$((failures + 1)); }
    umount "$full"
else
    echo "skipped: extract onto a full file system (mounting a tmpfs needs root)"
fi

expect "version" 0 "^ltarc [0-9]" -- "$ltarc" --version

expect "a file that is no archive" 1 "result 9: not an archive" -- "$ltarc" test /etc/hostname
expect "a missing file" 1 "no-such.rar" -- "$ltarc" test "$work/no-such.rar"
expect "no arguments" 2 "usage" -- "$ltarc"
expect "unknown command" 2 "unknown command" -- "$ltarc" frobnicate
expect "help" 0 "ltarc extract \[-f\] ARCHIVE DIR" -- "$ltarc" --help

echo "$failures failed"
[ "$failures" -eq 0 ]
