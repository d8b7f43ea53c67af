#!/bin/bash
# PID 1 of the guest (no service manager): mounts the job disk at /job, runs /job/run.sh with
# its output on the console and in /job/out/job.log, keeps its exit code in /job/out/status,
# and powers the machine off.
mount -t proc proc /proc
mount -t sysfs sys /sys
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
hostname lt-guest
ip link set lo up 2>/dev/null || true
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8

if mkdir -p /job && mount -t ext4 /dev/vdb /job; then
    echo "lt-guest: job started ($(nproc) CPUs, $(($(grep MemTotal /proc/meminfo |
        tr -s ' ' | cut -d' ' -f2) / 1024)) MB)"
    mkdir -p /job/out
    # The log is followed rather than piped, so that a daemon the job leaves behind (holding
    # its output open) cannot keep the machine up.
    (cd /job && exec bash ./run.sh) </dev/null >/job/out/job.log 2>&1 &
    job=$!
    tail -n +1 -f --pid=$job /job/out/job.log &
    follower=$!
    wait $job
    echo $? >/job/out/status
    wait $follower
    echo "lt-guest: job finished with status $(cat /job/out/status)"
    sync
    umount /job
else
    echo "lt-guest: no job disk"
fi
sync
echo o >/proc/sysrq-trigger
sleep 10
