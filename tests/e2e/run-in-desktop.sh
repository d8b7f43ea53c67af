#!/usr/bin/env bash
# Usage: run-in-desktop.sh BUILD_DIR RUN_NAME DESK_CPL DESKTOP_HOLDER [--input FILE] PROGRAM [ARG...]
#   BUILD_DIR  the x86_64 Windows build tree; the prefixes made here see it as drive D:
#   RUN_NAME   names the run's folder, BUILD_DIR/e2e/runs/RUN_NAME/
#   DESK_CPL   the Display control panel stand-in, installed into the prefix's system folder
#   DESKTOP_HOLDER  the program that opens Wine's desktop first and keeps it open for the run
#              (DesktopHolder.cpp says why)
#   --input    a file given to the program as its standard input
#   PROGRAM    a Windows program inside BUILD_DIR, run with ARGs; an ARG that is a path inside
#              BUILD_DIR is handed over as its D: path, and @RUN@ as the run folder's D: path
# Runs one Windows program in a fresh copy of the end-to-end template prefix, with Wine's
# virtual desktop on an Xvfb of its own (a free display), and exits with the program's exit
# code. The program's output (log.txt) and any pictures it saves (as PNG) stay in the run
# folder. Ends only what it started: the copy's Wine processes and its Xvfb. When the program
# passes and the input holds "host-" steps, host-checks.sh then plays them from Linux on the
# prefix the run left (payload sources in BUILD_DIR/e2e/payload); "host-before-" steps are
# played by host-setup.sh before the program starts.
# With LT_USE_DISPLAY=1 it shows the desktop on the current DISPLAY instead of an Xvfb.
# LT_PREFIX_SEED names a prefix made earlier by "wineboot --init" for the same Wine, copied
# as the template instead of making a new one (where wineboot is slow: the emulated machine).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_tools=$(cd "$here/../../tools/wine" && pwd)
build=$(cd "$1" && pwd)
name=$2
desk_cpl=$(realpath "$3")
desktop_holder=$(realpath "$4")
shift 4
input=/dev/null
if [ "${1:-}" = --input ]; then
    input=$(realpath "$2")
    shift 2
fi
e2e=$build/e2e
template=$e2e/template
run=$e2e/runs/$name

dos_path() {  # a path inside the build tree, as the prefix's drive D: shows it
    local rel=${1#"$build"/}
    echo "D:\\${rel//\//\\}"
}

# One template prefix per build tree, made once (under a lock: scenarios run in parallel).
make_template() {
    mkdir -p "$e2e"
    exec 8>"$e2e/template.lock"
    flock 8
    if [ ! -f "$template/.lt-ready" ]; then
        rm -rf "$template"
        mkdir -p "$template"
        (
            source "$wine_tools/wine-env.sh" "$template"
            mkdir -p "$HOME"
            if [ -n "${LT_PREFIX_SEED:-}" ]; then
                cp -a "$LT_PREFIX_SEED" "$WINEPREFIX"
            else
                "$WINELOADER" wineboot --init </dev/null >/dev/null 2>&1
                "$WINESERVER" -w
            fi
            # Windows code sees drive C: and the build tree as D:, never the host's root.
            rm -f "$WINEPREFIX/dosdevices/z:"
            ln -sfn "$build" "$WINEPREFIX/dosdevices/d:"
            # No window manager under Xvfb: Wine's virtual desktop gives windows their frames.
            "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
                </dev/null >/dev/null 2>&1
            "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
                /d 800x600 /f </dev/null >/dev/null 2>&1
            "$WINESERVER" -w
        )
        touch "$template/.lt-ready"
    fi
    exec 8>&-
}

# A fresh prefix for this run: hard links to the template's files (cheap: the Wine files are
# only read), real copies of the registry files, which the server rewrites.
make_run_prefix() {
    lift_read_only
    unmount_small_disks
    rm -rf "$run"
    mkdir -p "$run/winehome"
    cp -al "$template/wineprefix" "$run/wineprefix"
    for reg in "$template"/wineprefix/*.reg; do
        cp --remove-destination "$reg" "$run/wineprefix/$(basename "$reg")"
    done
    cp "$desk_cpl" "$run/wineprefix/drive_c/windows/system32/desk.cpl"
}

# Folders that a scenario made immutable (host-setup.sh), made ordinary again so that the
# run folder can be removed.
lift_read_only() {
    [ -f "$run/immutable-folders" ] || return 0
    while IFS= read -r folder; do
        chattr -i "$folder" 2>/dev/null || true
    done <"$run/immutable-folders"
    rm -f "$run/immutable-folders"
}

# Small disks that a scenario mounted (host-setup.sh), once nothing of Wine holds them.
unmount_small_disks() {
    [ -f "$run/mounted-folders" ] || return 0
    while IFS= read -r folder; do
        umount "$folder" 2>/dev/null || umount -l "$folder" 2>/dev/null || true
    done <"$run/mounted-folders"
    rm -f "$run/mounted-folders"
}

xvfb_pid=""
wine_started=""
watch_pid=""
cleanup() {
    local status=$?
    lift_read_only
    if [ -n "$watch_pid" ]; then
        kill "$watch_pid" 2>/dev/null || true
        wait "$watch_pid" 2>/dev/null || true
    fi
    if [ -n "$wine_started" ]; then
        "$WINESERVER" -k 2>/dev/null || true
    fi
    unmount_small_disks
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    exit $status
}
trap cleanup EXIT
trap "exit 130" INT TERM  # so that Ctrl-C still ends what was started

make_template
make_run_prefix

if [ "${LT_USE_DISPLAY:-}" != 1 ]; then
    # -displayfd: Xvfb picks a free display itself and tells its number once it is ready.
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$run/display" >"$run/xvfb.log" \
        2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$run/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start:"; cat "$run/xvfb.log"; exit 1; }
        sleep 0.05
    done
    [ -s "$run/display" ] || { echo "Xvfb did not report a display"; exit 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$run/display")"
fi

source "$wine_tools/wine-env.sh" "$run"
wine_started=yes
# The scenario's "host-before-" steps: what only Linux can arrange, before the walk.
if grep -q '^[[:space:]]*host-before-' "$input"; then
    bash "$here/host-setup.sh" "$WINEPREFIX" "$run" "$e2e/payload" <"$input" || exit 1
fi
# The server and the prefix's services start here, not under the driver, so that none of them
# holds the test's output open.
"$WINESERVER" -p
"$WINELOADER" wineboot </dev/null >/dev/null 2>&1

# Wine's desktop before the program: opened and held by a program of its own, started again
# while the desktop's process takes longer to start than Wine waits for it (a busy or an
# emulated machine). Each start is bounded; the holder ends with the prefix's server.
open_desktop() {
    local attempt waited bound=$((60 * ${LT_E2E_TIME_SCALE:-1}))
    for attempt in 1 2 3 4 5; do
        "$WINELOADER" "$desktop_holder" </dev/null >"$run/desktop.txt" 2>&1 &
        local holder=$! waited=0
        while kill -0 "$holder" 2>/dev/null && ! grep -q '^ready' "$run/desktop.txt" &&
            [ $waited -lt $((bound * 5)) ]; do
            sleep 0.2
            waited=$((waited + 1))
        done
        if grep -q '^ready' "$run/desktop.txt"; then
            [ ! -f "$run/desktop-attempts.txt" ] || cat "$run/desktop-attempts.txt"
            return 0
        fi
        kill "$holder" 2>/dev/null || true
        wait "$holder" 2>/dev/null || true
        echo "$name: Wine's desktop not ready at attempt $attempt:" \
            "$(tr -d '\r' <"$run/desktop.txt" | tail -3)" >>"$run/desktop-attempts.txt"
        sleep 2
    done
    cat "$run/desktop-attempts.txt"
    echo "$name: Wine's desktop did not open"
    exit 1
}
open_desktop
# Answers the driver's measure-cpu steps from Linux (cpu-watch.sh says why).
bash "$here/cpu-watch.sh" "$run" "$WINEPREFIX" "$xvfb_pid" </dev/null >/dev/null 2>&1 &
watch_pid=$!

args=()
for arg in "$@"; do
    if [ "$arg" = @RUN@ ]; then
        args+=("$(dos_path "$run")")
    elif [[ "$arg" == "$build"/* ]]; then
        args+=("$(dos_path "$arg")")
    else
        args+=("$arg")
    fi
done

# A bound of its own, below ctest's: a test that ctest has to kill cannot end what it started.
limit=()
[ "${LT_USE_DISPLAY:-}" = 1 ] || limit=(timeout -k 10 "${LT_RUN_TIME_LIMIT:-180}")
started=$(date +%s%N)
set +e
"${limit[@]}" "$WINELOADER" "${args[@]}" <"$input" >"$run/log.txt" 2>&1
status=$?
set -e
finished=$(date +%s%N)
[ $status -ne 124 ] || echo "$name: stopped after ${LT_RUN_TIME_LIMIT:-180} s" >>"$run/log.txt"
# The scenario's "host-" steps: a look from Linux at what the walk left in the prefix.
if [ $status -eq 0 ] && grep -q '^[[:space:]]*host-' "$input"; then
    bash "$here/host-checks.sh" "$WINEPREFIX" "$e2e/payload" <"$input" >>"$run/log.txt" 2>&1 ||
        status=1
fi

tr -d '\r' <"$run/log.txt"
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert) || convert=""
# Without ImageMagick (the emulated machine has none) the pictures stay BMP for the host.
for picture in "$run"/*.bmp; do
    [ -n "$convert" ] || break
    [ -e "$picture" ] || continue
    "$convert" "$picture" "${picture%.bmp}.png" && rm -f "$picture"
done
elapsed_ms=$(((finished - started) / 1000000))
printf '%s: %d.%01d s under Wine; output in %s\n' "$name" $((elapsed_ms / 1000)) \
    $((elapsed_ms % 1000 / 100)) "$run"

if [ $status -eq 0 ]; then
    "$WINESERVER" -k 2>/dev/null || true
    wine_started=""
    lift_read_only
    unmount_small_disks
    rm -rf "$run/wineprefix" "$run/winehome"
fi
exit $status
