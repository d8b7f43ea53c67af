#!/usr/bin/env bash
# Usage: build-guest.sh GUEST_DIR
# Builds the emulated machine that runs the 32-bit release: a Debian amd64 system with 32-bit
# Wine, as root.img (ext4), vmlinuz and initramfs.gz in GUEST_DIR. The guest is amd64 and not
# i386 because installing i386 packages then runs no i386 code on the build machine (their
# scripts run in the amd64 shell); 32-bit code only ever runs inside the guest.
# Built once: GUEST_DIR/recipe holds the key of the recipe (this folder's guest files) that
# made it, and a later call with the same recipe does nothing. Needs root (debootstrap and
# chroot) and the Debian archive that apt on this machine already uses.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(realpath -m "${1:?usage: build-guest.sh GUEST_DIR}")

wine_env=$here/../wine/wine-env.sh
recipe_key=$(cat "$here/build-guest.sh" "$here/guest-packages.txt" "$here/initramfs-init.sh" \
    "$here/guest-init.sh" "$here/run-guest.sh" "$wine_env" | sha256sum | cut -c1-16)
if [ -f "$out/recipe" ] && [ "$(cat "$out/recipe")" = "$recipe_key" ]; then
    echo "guest $out is up to date (recipe $recipe_key)"
    exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "building the guest needs root (debootstrap, chroot)" >&2; exit 1; }
started=$(date +%s)

# The guest's suite is this machine's release, from the archive apt here reads it from.
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
mirror=$(apt-get indextargets --format '$(CODENAME) $(COMPONENT) $(SITE)' 'Identifier: Packages' |
    awk -v suite="$codename" '$1 == suite && $2 == "main" { print $3; exit }')
[ -n "$mirror" ] || {
    echo "no source for $codename main among apt's sources: run apt-get update" >&2
    exit 1
}
echo "building the guest: Debian $codename from $mirror"

work=$out.work
rootfs=$work/rootfs
cleanup() {
    for fs in proc sys dev/pts dev; do
        mountpoint -q "$rootfs/$fs" 2>/dev/null && umount -l "$rootfs/$fs"
    done
    return 0
}
trap cleanup EXIT
cleanup
rm -rf "$work"
mkdir -p "$work"

debootstrap --variant=minbase --arch=amd64 "$codename" "$rootfs" "$mirror" >"$work/debootstrap.log" \
    2>&1 || { tail -20 "$work/debootstrap.log"; exit 1; }
echo "  debootstrap done after $(($(date +%s) - started)) s"

mount -t proc proc "$rootfs/proc"
mount -t sysfs sys "$rootfs/sys"
mount --bind /dev "$rootfs/dev"
mount --bind /dev/pts "$rootfs/dev/pts"
in_guest() { chroot "$rootfs" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }

# Documentation and translations are never read in the guest: keep them out of the image.
cat >"$rootfs/etc/dpkg/dpkg.cfg.d/01-lt-slim" <<'EOF'
path-exclude=/usr/share/doc/*
path-exclude=/usr/share/man/*
path-exclude=/usr/share/info/*
path-exclude=/usr/share/locale/*
path-include=/usr/share/locale/locale.alias
EOF
in_guest dpkg --add-architecture i386
mapfile -t packages < <(sed 's/#.*//' "$here/guest-packages.txt" | tr -s ' \t' '\n' | grep .)
{
    in_guest apt-get update -q
    in_guest apt-get install -y -q --no-install-recommends "${packages[@]}"
} >"$work/apt.log" 2>&1 || { tail -30 "$work/apt.log"; exit 1; }
echo "  ${#packages[@]} packages and their dependencies installed after $(($(date +%s) - started)) s"

# The kernel is unpacked, not installed: the guest boots from our own initramfs, so the
# package's scripts (which would build one more) have nothing to do here.
kernel_package=$(in_guest apt-cache depends linux-image-amd64 |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
(cd "$rootfs/tmp" && in_guest sh -c "cd /tmp && apt-get download -q $kernel_package") \
    >>"$work/apt.log" 2>&1
# (tar keeps the merged /usr: /lib stays a link to usr/lib)
dpkg-deb --fsys-tarfile "$rootfs"/tmp/"$kernel_package"_*.deb |
    tar -x --keep-directory-symlink -C "$rootfs"
rm -f "$rootfs"/tmp/*.deb
kernel_version=${kernel_package#linux-image-}
in_guest depmod "$kernel_version"
cp "$rootfs/boot/vmlinuz-$kernel_version" "$work/vmlinuz"

install -m 755 "$here/guest-init.sh" "$rootfs/sbin/lt-guest-init"
echo lt-guest >"$rootfs/etc/hostname"
in_guest apt-get clean
rm -rf "$rootfs"/var/lib/apt/lists/* "$rootfs"/boot/*
cleanup

# The initramfs: busybox, the modules that reach the root disk, and a script that mounts it.
initramfs=$work/initramfs
mkdir -p "$initramfs"/{bin,dev,proc,sys,newroot,modules}
cp /bin/busybox "$initramfs/bin/busybox"
for tool in sh mount umount mkdir insmod switch_root sleep cat echo ls; do
    ln -s busybox "$initramfs/bin/$tool"
done
install -m 755 "$here/initramfs-init.sh" "$initramfs/init"
modules=$rootfs/lib/modules/$kernel_version
declare -A listed=()
order=()
add_module() {  # add_module PATH_IN_MODULES_DEP: its dependencies first, then itself
    local path=$1 deps dep
    [ -z "${listed[$path]:-}" ] || return 0
    listed[$path]=1
    deps=$(awk -F': *' -v m="$path" '$1 == m { print $2 }' "$modules/modules.dep")
    for dep in $deps; do add_module "$dep"; done
    order+=("$path")
}
for name in virtio_pci virtio_blk ext4 crc32c_generic; do
    path=$(grep -oE "^([^:]*/)?$name\.ko(\.xz|\.zst)?:" "$modules/modules.dep" | head -1 |
        tr -d :)
    [ -n "$path" ] || continue  # built into the kernel
    add_module "$path"
done
number=10
for path in "${order[@]}"; do
    target=$initramfs/modules/$number-$(basename "${path%%.ko*}").ko
    case "$path" in
    *.xz) xz -dc "$modules/$path" >"$target" ;;
    *.zst) zstd -dcq "$modules/$path" >"$target" ;;
    *) cp "$modules/$path" "$target" ;;
    esac
    number=$((number + 1))
done
(cd "$initramfs" && find . | cpio -o -H newc --quiet | gzip -9) >"$work/initramfs.gz"

# The root disk, made from the folder without mounting anything; room left for the job's
# prefixes and runs (the file is sparse).
used_mb=$(du -sm "$rootfs" | cut -f1)
rm -f "$work/root.img"
mkfs.ext4 -q -F -L lt-root -d "$rootfs" "$work/root.img" "$((used_mb * 12 / 10 + 2048))M" >/dev/null
rm -rf "$rootfs"

# A 32-bit prefix made once in the guest and kept in the image (LT_PREFIX_SEED of
# run-in-desktop.sh): wineboot --init takes minutes under emulation.
bake=$work/bake
mkdir -p "$bake"
cp "$wine_env" "$bake/wine-env.sh"
cat >"$bake/run.sh" <<'EOF'
set -e
mkdir -p /opt/lt-wine32
LT_WINE_ARCH=win32 source /job/wine-env.sh /opt/lt-wine32
mkdir -p "$HOME"
"$WINELOADER" wineboot --init </dev/null >/dev/null 2>&1
"$WINESERVER" -w
test -f "$WINEPREFIX/system.reg"
echo "prefix baked: $(du -sm "$WINEPREFIX" | cut -f1) MB"
EOF
LT_VM32_ROOT_WRITABLE=1 bash "$here/run-guest.sh" "$work" "$bake" "$work/bake-out" 1800 \
    >"$work/bake.log" 2>&1 || { echo "baking the prefix failed:"; tail -20 "$work/bake.log"; exit 1; }
echo "  32-bit prefix baked after $(($(date +%s) - started)) s"

mkdir -p "$out"
rm -f "$out/recipe"
mv -f "$work/root.img" "$work/vmlinuz" "$work/initramfs.gz" "$out/"
rm -rf "$work"
echo "$recipe_key" >"$out/recipe"
echo "guest built in $(($(date +%s) - started)) s: $out (root ${used_mb} MB, kernel $kernel_version)"
