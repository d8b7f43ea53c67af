#!/usr/bin/env bash
# Usage: check-program-imports.sh OBJDUMP PROGRAM [pei-i386]
# A program of the product (setup.exe, the screen saver, the uninstaller) imports only
# KnownDLLs: DLLs that Windows always takes from its system folder. Any other DLL it imports
# statically would be looked for beside the program first, where a downloads folder may hold
# someone else's (comctl32, winmm, version and the like are loaded at run time by full path
# instead: system/SystemLibraries_win32.h); and no compiler runtime DLL, which a bare system
# lacks. With pei-i386 the program must be a 32-bit one (the release). Prints what it imports
# and its size; the build runs it after each link and fails on a stray import.
set -euo pipefail
objdump=$1
exe=$2
format=${3:-}
# The KnownDLLs of Windows 7 to 11 that a program of ours might need.
known='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|shlwapi|msvcrt|imm32|rpcrt4|sechost|setupapi|psapi|ws2_32|normaliz|nsi|wldap32|imagehlp|clbcatq|combase|coml2|difxapi|gdiplus|msctf|shcore)\.dll$'

imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no import table found in $exe"; exit 1; }
echo "$(basename "$exe") imports: $(echo $imports)"
echo "$(basename "$exe") size: $(stat -c %s "$exe") bytes"
status=0
while read -r dll; do
    if ! echo "$dll" | tr '[:upper:]' '[:lower:]' | grep -Eq "$known"; then
        echo "$(basename "$exe") imports $dll, which is no KnownDLL: load it at run time from the system folder"
        status=1
    fi
done <<<"$imports"
if [ -n "$format" ] && ! "$objdump" -f "$exe" | grep -q "file format $format"; then
    echo "not a $format program"
    status=1
fi
exit $status
