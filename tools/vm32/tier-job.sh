#!/bin/bash
# The 32-bit tier's job, run inside the emulated machine as /job/run.sh (see run-tier.sh,
# which stages /job/tree: the source files and the i686 build files the runs need, and
# /job/job-list.tsv). Plays every run of the list with run-in-desktop.sh under 32-bit Wine,
# LT_VM32_PARALLEL runs at a time, each in a fresh prefix; for a run NAME it leaves in
# /job/out/results: NAME.log (the run's output), NAME.status (its exit code) and NAME/ (the
# pictures it saved). Exits 0 once every run has a result, whatever the results.
set -uo pipefail
# The tree is worked on in the guest's own root disk, so that prefixes and runs share one
# file system with the build files (the runner hard-links prefixes).
cp -a /job/tree /lt
src=/lt/src
build=/lt/build
results=/job/out/results
mkdir -p "$results"
export LT_WINE_ARCH=win32
# The guest image keeps a ready 32-bit prefix (build-guest.sh): the template starts from it.
[ -f /opt/lt-wine32/wineprefix/system.reg ] && export LT_PREFIX_SEED=/opt/lt-wine32/wineprefix
# Wine starts 20 times slower here than on the host (more on a busy host): the runner's bound
# and the driver's wait for each step are raised to match.
export LT_RUN_TIME_LIMIT=${LT_RUN_TIME_LIMIT:-900}
export LT_E2E_TIME_SCALE=${LT_E2E_TIME_SCALE:-6}
# shellcheck disable=SC1091
source /job/settings.sh
# Wine's errors (or what LT_WINEDEBUG asks for) go into each run's log: a run that fails
# here cannot be looked at again.
export LT_WINEDEBUG

echo "32-bit Wine: $(/usr/lib/wine/wine --version), $(wc -l </job/job-list.tsv) runs," \
    "$LT_VM32_PARALLEL at a time"

play() {  # play NAME FOLDER ENVIRONMENT ARG...: one run, its result kept
    local name=$1 folder=$2 environment=$3 started status
    shift 3
    [ "$environment" != - ] || environment=""
    started=$(date +%s)
    mkdir -p "$folder"
    # shellcheck disable=SC2086
    (cd "$folder" && env $environment bash "$src/tests/e2e/run-in-desktop.sh" "$build" "$@") \
        >"$results/$name.log" 2>&1
    status=$?
    mkdir -p "$results/$name"
    cp "$build/e2e/runs/$1"/*.bmp "$results/$name/" 2>/dev/null
    echo "$status" >"$results/$name.status"
    printf '%-50s %s after %4d s\n' "$name" \
        "$([ "$status" -eq 0 ] && echo passed || echo "FAILED ($status)")" \
        $(($(date +%s) - started))
}

# The template prefix is made by the first run (under the runner's lock); the others wait for
# it, so starting them together costs nothing.
running=0
while IFS=$'\t' read -r -a fields; do
    [ ${#fields[@]} -ge 4 ] || continue
    if [ "$running" -ge "$LT_VM32_PARALLEL" ]; then
        wait -n
        running=$((running - 1))
    fi
    play "${fields[@]}" &
    running=$((running + 1))
done </job/job-list.tsv
wait
# Runs share the template's files through hard links: one written in place would leak
# into every other run.
find "$build/e2e/template" -type f -newer "$build/e2e/template/.lt-ready" \
    >"$results/template-changes.txt" 2>/dev/null
exit 0
