#!/usr/bin/env bash
# Usage: ./build.sh run    install what is missing, build everything, run the main job
#        ./build.sh test   install what is missing, build everything, run every test
#        ./build.sh build  build only
# Builds live under build/: native/ (host), win64/ (x86_64 Windows, run under Wine),
# win32/ (i686 Windows, the release, whose tests run in an emulated 32-bit-capable machine),
# sanitize/ (host clang with AddressSanitizer, UndefinedBehaviorSanitizer and the libFuzzer
# targets). The tests end with the 32-bit tier (the release in an emulated machine: 12-25
# minutes on two cores, its first build of the machine beside the compile); LT_VM32=0
# ./build.sh test leaves it out for a quicker run.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$top"

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON
vm32_guest=build/win32/vm32-guest  # the emulated machine, kept while its recipe holds
guest_build_pid=""
guest_build_started=""

configure() {  # configure NAME [cmake args...]; cheap when nothing changed
    local dir="build/$1"
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLT_WERROR=$werror "$@" \
        >/dev/null
}

build_all() {
    bash tools/install-deps.sh
    # The native builds' tests read the release payload that build/win32 packs.
    configure native -DLT_RELEASE_BUILD="$top/build/win32"
    cmake --build build/native -j "$jobs"
    configure win64 -DCMAKE_TOOLCHAIN_FILE="$top/tools/cmake/toolchain-x86_64-mingw.cmake" \
        -DLT_NATIVE_BUILD="$top/build/native"
    cmake --build build/win64 -j "$jobs"
    configure win32 -DCMAKE_TOOLCHAIN_FILE="$top/tools/cmake/toolchain-i686-mingw.cmake" \
        -DLT_NATIVE_BUILD="$top/build/native" -DLT_VM32_GUEST_DIR="$top/$vm32_guest"
    cmake --build build/win32 -j "$jobs"
}

# The tests' fourth build; the main job does not need it.
build_sanitize() {
    configure sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLT_SANITIZE=ON \
        -DLT_RELEASE_BUILD="$top/build/win32"
    cmake --build build/sanitize -j "$jobs"
}

run_tests() {
    local status=0
    echo "== native tests"
    ctest --test-dir build/native --output-on-failure --timeout 300 -j "$jobs" || status=1
    echo "== native tests and fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer"
    ctest --test-dir build/sanitize --output-on-failure --timeout 300 -j "$jobs" || status=1
    echo "== static checks of the i686 release"
    ctest --test-dir build/win32 --output-on-failure --timeout 300 -LE vm32 || status=1
    echo "== Windows tests under Wine"
    tools/wine/wine-prefix.sh build/win64 start
    trap 'tools/wine/wine-prefix.sh build/win64 stop' EXIT
    ctest --test-dir build/win64 --output-on-failure --timeout 300 -j "$jobs" || status=1
    tools/wine/wine-prefix.sh build/win64 stop
    trap - EXIT
    run_vm32_tier || status=1
    return $status
}

skip_vm32() { [ "${LT_VM32:-1}" = 0 ]; }

# The emulated machine is built (or found up to date) while the programs compile: most of
# its time goes to downloading and unpacking packages.
start_guest_build() {
    skip_vm32 && return 0
    mkdir -p build/win32
    bash tools/vm32/build-guest.sh "$vm32_guest" >build/win32/vm32-guest.log 2>&1 &
    guest_build_pid=$!
    guest_build_started=$(date +%s)
}

# The i686 release and its test programs under 32-bit Wine, in an emulated machine: one boot
# plays every run (tools/vm32/run-tier.sh); ctest reports each under the label vm32.
run_vm32_tier() {
    echo "== the 32-bit tier: the i686 release in an emulated machine"
    if skip_vm32; then
        echo "skipped (LT_VM32=0)"
        return 0
    fi
    local started tier_status=0
    if [ -n "$guest_build_pid" ]; then
        wait "$guest_build_pid" || true  # on failure the tier's first test says why
        cat build/win32/vm32-guest.log
        echo "guest ready $(($(date +%s) - guest_build_started)) s after its build started"
    fi
    started=$(date +%s)
    ctest --test-dir build/win32 --output-on-failure -L vm32 || tier_status=1
    cat build/win32/vm32/run/summary.txt 2>/dev/null || true
    echo "32-bit tier: $(($(date +%s) - started)) s for its runs"
    return $tier_status
}

case "${1:-}" in
build)
    build_all
    build_sanitize
    ;;
test)
    bash tools/install-deps.sh
    start_guest_build
    build_all
    build_sanitize
    run_tests
    ;;
run)
    build_all
    bash tools/main-job.sh
    ;;
*)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
