#!/usr/bin/env bash
# The main job: runs the setup program under Wine, in a fresh prefix of its own.
# - With a display (DISPLAY set), the wizard opens there and waits for you.
# - Without one, an Xvfb stands in: the driver walks the whole installation with the default
#   choices, checks the installed files, records and shortcut, and saves a picture of each
#   page, whose paths are printed at the end.
# Runs the x86_64 build of setup.exe: the 32-bit release cannot run on these machines.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$top/build/win64
runner=$top/tests/e2e/run-in-desktop.sh
desk_cpl=$build/tests/e2e/desk.cpl
desktop_holder=$build/tests/e2e/desktop_holder.exe
setup=$build/app/setup.exe

for file in "$setup" "$desk_cpl" "$desktop_holder" "$build/tests/e2e/lt_e2e_driver.exe"; do
    [ -f "$file" ] || { echo "missing $file: run ./build.sh build first" >&2; exit 1; }
done

if [ -n "${DISPLAY:-}" ]; then
    echo "Lunar Tapestry Setup on display $DISPLAY (a window of Wine's virtual desktop)"
    LT_USE_DISPLAY=1 bash "$runner" "$build" main-job "$desk_cpl" "$desktop_holder" "$setup"
else
    echo "No display: installing with the default choices under Xvfb"
    TZ=JST-9 bash "$runner" "$build" main-job "$desk_cpl" "$desktop_holder" \
        --input "$top/tests/e2e/scenarios/full-install.steps" \
        "$build/tests/e2e/lt_e2e_driver.exe" "$setup" @RUN@ "$build/e2e/payload"
    echo "Pictures of the pages:"
    ls "$build"/e2e/runs/main-job/*.png
fi
