#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing,
# so that a second run costs nothing.
set -euo pipefail

packages=(
    cmake ninja-build g++ googletest
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine wine64 xvfb imagemagick
    osslsigncode                # Authenticode signatures on the Windows programs
    python3 python3-yaml        # the winget manifests' checks (tests/winget/)
    clang libclang-rt-14-dev
    zlib1g-dev libdeflate-dev   # the comparators of the decoding benchmark
    qemu-system-x86 debootstrap busybox-static cpio e2fsprogs xz-utils  # the 32-bit tier
)

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
