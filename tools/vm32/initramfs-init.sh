#!/bin/sh
# PID 1 of the initramfs: loads the modules that reach the root disk (numbered in the order
# of their dependencies), mounts it and hands over to the guest's own init.
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in /modules/*.ko; do
    [ -e "$module" ] && insmod "$module" 2>/dev/null
done
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    [ -b /dev/vda ] && break
    sleep 0.2
done
if ! mount -t ext4 -o rw /dev/vda /newroot; then
    echo "lt-guest: cannot mount the root disk"
    ls /dev
    echo o >/proc/sysrq-trigger
fi
umount /proc /sys
mount --move /dev /newroot/dev
exec switch_root /newroot /sbin/lt-guest-init
