#!/usr/bin/env bash
# Usage: run-guest.sh GUEST_DIR JOB_DIR OUT_DIR [TIME_LIMIT_SECONDS]
# Boots the emulated machine that build-guest.sh made, runs JOB_DIR/run.sh in it (as root, in
# JOB_DIR seen as /job) and brings back what the job wrote to /job/out into OUT_DIR, with
# the job's output in OUT_DIR/job.log and its exit code in OUT_DIR/status. The guest's root
# disk is never changed (QEMU keeps the writes aside and drops them), except with
# LT_VM32_ROOT_WRITABLE=1, which build-guest.sh uses to bake what the image keeps.
# Exits with the job's exit code; 90 when the guest did not start, 91 when it did not finish
# within TIME_LIMIT_SECONDS (default 2700), 92 when it ended without a result. The console
# stays in OUT_DIR/console.log.
set -euo pipefail
guest=$(realpath "${1:?usage: run-guest.sh GUEST_DIR JOB_DIR OUT_DIR [TIME_LIMIT_SECONDS]}")
job=$(realpath "$2")
out=$(realpath -m "$3")
limit=${4:-2700}

for file in root.img vmlinuz initramfs.gz; do
    [ -f "$guest/$file" ] || {
        echo "no guest in $guest (missing $file): build it with tools/vm32/build-guest.sh" >&2
        exit 90
    }
done
[ -f "$job/run.sh" ] || { echo "$job has no run.sh" >&2; exit 2; }

rm -rf "$out"
mkdir -p "$out"
# The job travels on a disk of its own, made from the folder without mounting anything; the
# room left is for what the job brings back.
job_mb=$(du -sm "$job" | cut -f1)
mkfs.ext4 -q -F -L lt-job -d "$job" "$out/job.img" "$((job_mb + 1024))M" >/dev/null

# Full emulation (TCG): the KVM of these machines does not bring this guest up. 32-bit code
# needs SMAP off under QEMU 7.2's TCG: with it on, every 32-bit process dies at its first
# return to user mode.
accel=(-accel tcg,thread=multi,tb-size=1024 -cpu max,-smap,-pku)
echo "booting the guest (time limit $limit s)"

root_snapshot=on
[ "${LT_VM32_ROOT_WRITABLE:-}" = 1 ] && root_snapshot=off

started=$(date +%s)
set +e
timeout -k 10 "$limit" qemu-system-x86_64 "${accel[@]}" -smp 2 -m 4G \
    -nographic -no-reboot -nic none -nodefaults -serial stdio -monitor none \
    -kernel "$guest/vmlinuz" -initrd "$guest/initramfs.gz" \
    -append "console=ttyS0 quiet panic=-1 rw mitigations=off" \
    -drive "file=$guest/root.img,if=virtio,format=raw,snapshot=$root_snapshot" \
    -drive "file=$out/job.img,if=virtio,format=raw" </dev/null 2>&1 |
    tee "$out/console.log" | sed -u 's/\r$//'
qemu_status=${PIPESTATUS[0]}
set -e
elapsed=$(($(date +%s) - started))

if ! grep -q 'lt-guest: job started' "$out/console.log"; then
    echo "the guest did not start (QEMU exit code $qemu_status after $elapsed s); its console:" >&2
    tail -30 "$out/console.log" >&2
    exit 90
fi
debugfs -R "rdump /out $out" "$out/job.img" >/dev/null 2>"$out/debugfs.log" || true
rm -f "$out/job.img"
if [ -d "$out/out" ]; then
    cp -a "$out/out/." "$out/"
    rm -rf "$out/out"
fi
if [ "$qemu_status" -eq 124 ]; then
    echo "the guest did not finish its job within $limit s" >&2
    exit 91
fi
if [ ! -f "$out/status" ]; then
    echo "the guest stopped without a result after $elapsed s; the end of its console:" >&2
    tail -30 "$out/console.log" >&2
    exit 92
fi
echo "guest run: $elapsed s from boot to power-off"
exit "$(cat "$out/status")"
