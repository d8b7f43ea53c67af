#!/usr/bin/env bash
# Usage: check-release-manifest.sh PROGRAM LEVEL
# The program carries one manifest that asks for the execution level LEVEL (requireAdministrator
# or asInvoker) and declares every Windows version from Vista to 11 as supported, so that
# Windows applies no compatibility layer (nor, to a 32-bit program, write virtualisation).
set -euo pipefail
exe=$1
level=$2
name=$(basename "$exe")
manifest=$(LC_ALL=C sed -n '/<assembly /,/<\/assembly>/p' "$exe" | LC_ALL=C tr -d '\000')
count=$(printf '%s\n' "$manifest" | grep -c '<assembly ' || true)
[ "$count" = 1 ] || { echo "$name: $count manifests found, not one"; exit 1; }
status=0
if ! printf '%s\n' "$manifest" | grep -q "<requestedExecutionLevel level=\"$level\" uiAccess=\"false\"/>"; then
    echo "$name: the manifest does not ask for $level:"
    printf '%s\n' "$manifest" | grep requestedExecutionLevel || echo "(no execution level)"
    status=1
fi
for os in "Vista e2011457-1546-43c5-a5fe-008deee3d3f0" "7 35138b9a-5d96-4fbd-8e2d-a2440225f93a" \
    "8 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" "8.1 1f676c76-80e1-4239-95bb-83d0f6d0da78" \
    "10/11 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"; do
    read -r version id <<<"$os"
    if ! printf '%s\n' "$manifest" | grep -q "<supportedOS Id=\"{$id}\"/>"; then
        echo "$name: the manifest does not declare Windows $version"
        status=1
    fi
done
[ $status -ne 0 ] || echo "$name: $level, Windows Vista to 11"
exit $status
