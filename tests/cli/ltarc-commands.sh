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

expect "a file that is no archive" 1 "result 9: not an archive" -- "$ltarc" test /etc/hostname
expect "a missing file" 1 "no-such.rar" -- "$ltarc" test "$work/no-such.rar"
expect "no arguments" 2 "usage" -- "$ltarc"
expect "unknown command" 2 "unknown command" -- "$ltarc" frobnicate
expect "help" 0 "ltarc extract \[-f\] ARCHIVE DIR" -- "$ltarc" --help

echo "$failures failed"
[ "$failures" -eq 0 ]
