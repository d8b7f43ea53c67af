#!/usr/bin/env bash
# Usage: host-setup.sh PREFIX RUN_FOLDER PAYLOAD_FOLDER < SCENARIO
# Plays the scenario's "host-before-" steps from Linux on a fresh prefix, before any Wine
# process of it runs: what a Windows program cannot arrange from inside. Windows paths C:\...
# are PREFIX/drive_c/... . The Wine environment of the prefix is set by the caller. Steps:
#   host-before-drive | LETTER: | TYPE | C:\FOLDER
#       drive LETTER: shows the folder FOLDER (made if missing), and Wine reports it as TYPE:
#       cdrom, floppy (removable), network, hd
#   host-before-file | C:\PATH | TEXT       (a user's file, folders made on the way)
#   host-before-read-only | C:\FOLDER       (no one may create, change or delete anything
#       directly in FOLDER, root included: the immutable attribute of the Linux file system;
#       listed in RUN_FOLDER/immutable-folders so that the runner can lift it afterwards)
#   host-before-small-disk | C:\FOLDER | SIZE
#       FOLDER is a file system of its own that holds SIZE in all (a tmpfs: a disk that fills
#       up part-way; listed in RUN_FOLDER/mounted-folders for the runner to unmount). SIZE is
#       kilobytes, or a sum such as 40+payload:LTRemove.exe: kilobytes and the room that
#       payload files take (each rounded up to 4 KB), so that it follows the payload's sizes
#   host-before-endless-file | C:\PATH
#       PATH is a link to the host's /dev/zero: a device under a plain file's name, whose
#       reading never ends (folders made on the way)
# Exit code 0 when every step was played.
set -uo pipefail
prefix=$1
run=$2
payload=${3:-}

host_path() {  # C:\a\b -> PREFIX/drive_c/a/b
    local path=${1//\\//}
    case "$path" in
    [cC]:/*) echo "$prefix/drive_c/${path:3}" ;;
    *) return 1 ;;
    esac
}

before_drive() {  # LETTER: TYPE FOLDER
    local letter folder
    letter=$(echo "${1:0:1}" | tr 'A-Z' 'a-z')
    [[ "$1" =~ ^[A-Za-z]:$ ]] || { echo "not a drive: $1"; return 1; }
    folder=$(host_path "$3") || { echo "not a C: path: $3"; return 1; }
    mkdir -p "$folder" && ln -sfn "$folder" "$prefix/dosdevices/$letter:" || return 1
    # Wine's mount manager reads the drive types when it starts: the server is ended again
    # so that the walk's services start with this one known.
    "$WINELOADER" reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d "$2" /f \
        </dev/null >/dev/null 2>&1 || { echo "cannot record the drive type"; return 1; }
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w
}

before_file() {  # PATH TEXT
    local path
    path=$(host_path "$1") || { echo "not a C: path: $1"; return 1; }
    mkdir -p "$(dirname "$path")" && printf '%s' "$2" >"$path"
}

before_endless_file() {  # PATH
    local path
    path=$(host_path "$1") || { echo "not a C: path: $1"; return 1; }
    mkdir -p "$(dirname "$path")" && ln -sfn /dev/zero "$path"
}

before_read_only() {  # FOLDER
    local folder
    folder=$(host_path "$1") || { echo "not a C: path: $1"; return 1; }
    mkdir -p "$folder" || return 1
    echo "$folder" >>"$run/immutable-folders"
    chattr +i "$folder" || { echo "cannot make $folder immutable"; return 1; }
}

before_small_disk() {  # FOLDER SIZE
    local folder part bytes kilobytes=0
    folder=$(host_path "$1") || { echo "not a C: path: $1"; return 1; }
    IFS='+' read -r -a parts <<<"$2"
    for part in "${parts[@]}"; do
        if [[ "$part" =~ ^[0-9]+$ ]]; then
            kilobytes=$((kilobytes + part))
        elif [[ "$part" == payload:* && -f "$payload/${part#payload:}" ]]; then
            bytes=$(stat -c %s "$payload/${part#payload:}")
            kilobytes=$((kilobytes + (bytes + 4095) / 4096 * 4))
        else
            echo "not a size: $part"
            return 1
        fi
    done
    mkdir -p "$folder" || return 1
    mount -t tmpfs -o "size=${kilobytes}k" lt-small-disk "$folder" 2>&1 ||
        { echo "cannot mount a tmpfs on $folder"; return 1; }
    echo "$folder" >>"$run/mounted-folders"
}

status=0
number=0
while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ "$line" =~ ^[[:space:]]*host-before- ]] || continue
    IFS='|' read -r -a fields <<<"$line"
    for i in "${!fields[@]}"; do  # trim each field
        fields[i]=$(echo "${fields[i]}" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
    done
    case "${fields[0]}" in
    host-before-drive)
        problem=$(before_drive "${fields[1]:-}" "${fields[2]:-}" "${fields[3]:-}") ;;
    host-before-file)
        problem=$(before_file "${fields[1]:-}" "${fields[2]:-}") ;;
    host-before-read-only)
        problem=$(before_read_only "${fields[1]:-}") ;;
    host-before-endless-file)
        problem=$(before_endless_file "${fields[1]:-}") ;;
    host-before-small-disk)
        problem=$(before_small_disk "${fields[1]:-}" "${fields[2]:-}") ;;
    *)
        problem="unknown host step ${fields[0]}"
        false ;;
    esac
    if [ $? -eq 0 ]; then
        echo "ok   host line $number: ${line#"${line%%[![:space:]]*}"}"
    else
        echo "FAIL host line $number: $line"
        echo "     $problem"
        status=1
    fi
done
exit $status
