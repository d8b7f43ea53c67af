#!/usr/bin/env bash
# Usage: run-fuzz.sh FUZZER SECONDS WORK_FOLDER CORPUS_FOLDER...
# Runs one libFuzzer target for SECONDS from the given corpus folders (read only); what it
# learns goes to WORK_FOLDER/corpus, a finding to WORK_FOLDER/findings/ with the fuzzer's
# report. Prints the fuzzer's closing figures; exit code 0 when nothing was found.
set -uo pipefail
fuzzer=$1
seconds=$2
work=$3
shift 3
mkdir -p "$work/corpus" "$work/findings"
corpora=()
for folder in "$@"; do
    [ -d "$folder" ] && corpora+=("$folder")
done
log=$work/fuzz.log
"$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "${corpora[@]}" >"$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
    echo "$(basename "$fuzzer"): a finding (exit code $status); the fuzzer's report:"
    grep -v -E '^#[0-9]+' "$log" | tail -60
    echo "input kept in $work/findings/; add it to reproducers/ once the fault is fixed"
    exit 1
fi
grep -E '^(stat::|Done )' "$log"
echo "$(basename "$fuzzer"): no finding in $seconds s"
