#!/usr/bin/env bash
# Usage: show-result.sh RESULTS_DIR NAME
# ctest's view of one run of the 32-bit tier, played earlier by run-tier.sh: prints what the
# run printed and exits with its exit code.
set -euo pipefail
results=$1
name=$2
if [ ! -f "$results/$name.status" ]; then
    echo "no result for $name: the guest run (vm32.guest-run) did not play it"
    exit 1
fi
tr -d '\r' <"$results/$name.log"
[ -d "$results/$name" ] && [ -n "$(ls -A "$results/$name")" ] && echo "pictures: $results/$name"
exit "$(cat "$results/$name.status")"
