#!/usr/bin/env bash
# Usage: ./build.sh run    install what is missing, build everything, run the main job
#        ./build.sh test   install what is missing, build everything, run every test
#        ./build.sh build  build only
# Builds live under build/: native/ (host), win64/ (x86_64 Windows, run under Wine),
# win32/ (i686 Windows, the release), sanitize/ (host clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and the libFuzzer targets).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$top"

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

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
        -DLT_NATIVE_BUILD="$top/build/native"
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
    ctest --test-dir build/win32 --output-on-failure --timeout 300 || status=1
    echo "== Windows tests under Wine"
    tools/wine/wine-prefix.sh build/win64 start
    trap 'tools/wine/wine-prefix.sh build/win64 stop' EXIT
    ctest --test-dir build/win64 --output-on-failure --timeout 300 -j "$jobs" || status=1
    return $status
}

case "${1:-}" in
build)
    build_all
    build_sanitize
    ;;
test)
    build_all
    build_sanitize
    run_tests
    ;;
run)
    build_all
    bash tools/main-job.sh
    ;;
*)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
