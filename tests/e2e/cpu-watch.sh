#!/usr/bin/env bash
# Usage: cpu-watch.sh RUN_FOLDER WINEPREFIX XVFB_PID   (started in the background by
# run-in-desktop.sh, ended by it)
# Wine keeps no processor times for other processes, so the driver's measure-cpu step asks from
# inside the prefix and this watcher answers from Linux: when RUN_FOLDER/cpu-request appears
# (line 1: a text of the program's command line, line 2: seconds), it finds the Wine process of
# this prefix whose command line holds that text, counts the processor time it, the prefix's
# wineserver and the Xvfb use over that many seconds, and writes RUN_FOLDER/cpu-result.
set -uo pipefail
run=$1
prefix=$2
xvfb_pid=${3:-}
ticks_per_second=$(getconf CLK_TCK)

in_prefix() {  # in_prefix PID: the process runs in this prefix
    tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix"
}

find_process() {  # find_process TEXT: the first process of the prefix whose command line holds TEXT
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" != $$ ] || continue
        tr '\0' ' ' <"$dir/cmdline" 2>/dev/null | grep -qF -- "$1" || continue
        in_prefix "$pid" && { echo "$pid"; return; }
    done
}

cpu_ticks() {  # cpu_ticks PID: user + system time so far; fields after the ")" of the name
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
    stat=${stat##*) }
    # shellcheck disable=SC2086
    set -- $stat
    echo $((${12} + ${13}))
}

while true; do
    if [ -f "$run/cpu-request" ]; then
        { read -r text; read -r seconds; } <"$run/cpu-request"
        rm -f "$run/cpu-request"
        target=$(find_process "$text")
        server=$(find_process wineserver)
        if [ -z "$target" ]; then
            echo "no process of this prefix runs \"$text\"" >"$run/cpu-result.new"
        else
            names=(program wineserver Xvfb)
            pids=("$target" "${server:-}" "$xvfb_pid")
            before=()
            for pid in "${pids[@]}"; do before+=("$([ -n "$pid" ] && cpu_ticks "$pid" || echo 0)"); done
            start=$(date +%s%N)
            sleep "$seconds"
            elapsed_ms=$((($(date +%s%N) - start) / 1000000))
            line=""
            for i in 0 1 2; do
                [ -n "${pids[$i]}" ] || continue
                used_ms=$((($(cpu_ticks "${pids[$i]}") - ${before[$i]}) * 1000 / ticks_per_second))
                share=$((used_ms * 1000 / elapsed_ms))
                line+="${line:+, }${names[$i]} $((share / 10)).$((share % 10))%"
            done
            echo "$line of one processor over $((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100)) s" \
                >"$run/cpu-result.new"
        fi
        mv "$run/cpu-result.new" "$run/cpu-result"
    fi
    sleep 0.2
done
