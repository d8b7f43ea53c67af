#!/usr/bin/env bash
# Usage: check-release-imports.sh OBJDUMP PROGRAM
# A release program (setup.exe, the screen saver, the uninstaller) must run on a bare system: it
# may import system DLLs only (no compiler runtime DLLs). Prints what it imports and its size.
set -euo pipefail
objdump=$1
exe=$2
allowed='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|msvcrt|comdlg32|version|shlwapi|uuid|winmm)\.dll$'

imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no import table found in $exe"; exit 1; }
echo "$(basename "$exe") imports: $(echo $imports)"
echo "$(basename "$exe") size: $(stat -c %s "$exe") bytes"
status=0
while read -r dll; do
    if ! echo "$dll" | tr '[:upper:]' '[:lower:]' | grep -Eq "$allowed"; then
        echo "not a system DLL: $dll"
        status=1
    fi
done <<<"$imports"
# A 32-bit program: the release is for i386 machines.
"$objdump" -f "$exe" | grep -q 'file format pei-i386' || { echo "not a 32-bit program"; status=1; }
exit $status
