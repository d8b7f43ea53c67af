#!/usr/bin/env bash
# Usage: host-checks.sh PREFIX PAYLOAD_FOLDER < SCENARIO
# Plays the scenario's "host-" steps from Linux, on the prefix that the walk left: a second
# look at what was installed that owes nothing to Wine's file API. Windows paths C:\... are
# read under PREFIX/drive_c. Steps:
#   host-expect-payload-installed | FOLDER | SCREEN SAVER FOLDER | LOCAL TIME
#       every file of PAYLOAD_FOLDER byte-identical at its place (a name containing ".scr" in
#       the second folder), with the modification time that LOCAL TIME is in the zone of TZ
#   host-expect-winget-entry | MANIFEST FOLDER (D:\... in the build tree)
#       the Uninstall entry that the install wrote is the one the winget manifests there
#       promise (tests/winget/check-winget-manifest.py, with the prefix's reg.exe)
# Exit code 0 when every step passed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=$1
payload=$2

host_path() {  # C:\a\b -> PREFIX/drive_c/a/b
    local path=${1//\\//}
    case "$path" in
    [cC]:/*) echo "$prefix/drive_c/${path:3}" ;;
    [dD]:/*) echo "$prefix/dosdevices/d:/${path:3}" ;;  # the build tree
    *) return 1 ;;
    esac
}

expect_payload_installed() {  # FOLDER SCREEN_SAVER_FOLDER LOCAL_TIME
    local folder saver_folder expected_seconds source name installed seen
    folder=$(host_path "$1") || { echo "not a C: path: $1"; return 1; }
    saver_folder=$(host_path "$2") || { echo "not a C: path: $2"; return 1; }
    expected_seconds=$(date -d "$3" +%s) || return 1
    for source in "$payload"/*; do
        [ -f "$source" ] || continue
        name=$(basename "$source")
        installed=$folder/$name
        [[ "$name" == *.scr* ]] && installed=$saver_folder/$name
        [ -f "$installed" ] || { echo "$installed does not exist"; return 1; }
        cmp -s "$source" "$installed" || { echo "$installed differs from $source"; return 1; }
        seen=$(stat -c %Y "$installed")
        if [ "$seen" != "$expected_seconds" ]; then
            echo "$installed was modified at $(date -d "@$seen" '+%F %T %Z'), not $3 ($(date \
                -d "@$expected_seconds" '+%F %T %Z'))"
            return 1
        fi
    done
}

expect_winget_entry() {  # MANIFEST_FOLDER
    local folder
    folder=$(host_path "$1") || { echo "not a C: or D: path: $1"; return 1; }
    python3 "$here/../winget/check-winget-manifest.py" installed "$folder"
}

status=0
number=0
while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ "$line" =~ ^[[:space:]]*host- ]] || continue
    [[ "$line" =~ ^[[:space:]]*host-before- ]] && continue  # played before the walk
    IFS='|' read -r -a fields <<<"$line"
    for i in "${!fields[@]}"; do  # trim each field
        fields[i]=$(echo "${fields[i]}" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
    done
    case "${fields[0]}" in
    host-expect-payload-installed)
        problem=$(expect_payload_installed "${fields[1]:-}" "${fields[2]:-}" "${fields[3]:-}")
        passed=$? ;;
    host-expect-winget-entry)
        problem=$(expect_winget_entry "${fields[1]:-}")
        passed=$? ;;
    *)
        problem="unknown host step ${fields[0]}"
        passed=1 ;;
    esac
    if [ $passed -eq 0 ]; then
        echo "ok   host line $number: ${line#"${line%%[![:space:]]*}"}"
        [ -z "$problem" ] || echo "     $problem"  # what a passing step reports
    else
        echo "FAIL host line $number: $line"
        echo "     $problem"
        status=1
    fi
done
exit $status
