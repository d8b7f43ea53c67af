#!/usr/bin/env bash
# Usage: run-tier.sh SOURCE_DIR BUILD_DIR GUEST_DIR
# The 32-bit tier in one boot: builds the guest if its recipe changed (build-guest.sh), stages
# the i686 build's job list (BUILD_DIR/vm32/job-list.tsv, written by CMake) with the files
# its runs need, plays it in the guest (tier-job.sh) and leaves each run's result in
# BUILD_DIR/vm32/run/results, where show-result.sh reports it to ctest.
# LT_VM32_TIME_LIMIT bounds the guest run (seconds, default 2700); LT_VM32_PARALLEL sets how
# many runs share the guest at a time (default 2, one per virtual CPU); LT_VM32_RUNS (an
# extended regular expression) plays only the runs whose names match, for a quick look;
# LT_WINEDEBUG sets the channels of Wine's messages in the runs' logs (default: its errors).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(realpath "$1")
build=$(realpath "$2")
guest=$(realpath -m "$3")
list=$build/vm32/job-list.tsv
job=$build/vm32/job
run=$build/vm32/run
[ -f "$list" ] || { echo "no job list $list: configure the i686 build first" >&2; exit 1; }
rm -rf "$job" "$run"
mkdir -p "$job"
awk -F'\t' -v pattern="${LT_VM32_RUNS:-.}" '$1 ~ pattern' "$list" >"$job/selected.tsv"
list=$job/selected.tsv
[ -s "$list" ] || { echo "no run matches LT_VM32_RUNS=$LT_VM32_RUNS" >&2; exit 1; }

guest_started=$(date +%s)
bash "$here/build-guest.sh" "$guest"
guest_seconds=$(($(date +%s) - guest_started))

# The job: the runner and its scripts, every file of the source or build tree that a run
# names, and the folders that the test programs read through drive D: (the fixtures and the
# payload archive).
tree=$job/tree
mkdir -p "$tree/src" "$tree/build"
carry() {  # carry PATH: copied into the job tree at the same place under src/ or build/
    local path=$1 rel to
    if [[ "$path" == "$build"/* ]]; then
        rel=${path#"$build"/} to=$tree/build
    elif [[ "$path" == "$source_dir"/* ]]; then
        rel=${path#"$source_dir"/} to=$tree/src
    else
        return 0
    fi
    [ -e "$path" ] || { echo "a run needs $path, which is missing: build first" >&2; exit 1; }
    mkdir -p "$(dirname "$to/$rel")"
    cp -a "$path" "$to/$rel"
}
for path in "$source_dir"/tools/wine/*.sh "$source_dir"/tests/e2e/*.sh "$build/fixtures" \
    "$build"/payload/*.rar; do
    [ -e "$path" ] && carry "$path"
done
while IFS=$'\t' read -r -a fields; do
    for field in "${fields[@]:3}"; do
        [[ "$field" == /* ]] && [ ! -e "$tree/build/${field#"$build"/}" ] && carry "$field"
    done
done <"$list"
sed -e "s|$build/|/lt/build/|g" -e "s|$source_dir/|/lt/src/|g" "$list" >"$job/job-list.tsv"
cp "$here/tier-job.sh" "$job/run.sh"
printf 'LT_VM32_PARALLEL=%q\nLT_WINEDEBUG=%q\n' "${LT_VM32_PARALLEL:-2}" \
    "${LT_WINEDEBUG:-fixme-all}" >"$job/settings.sh"

tier_started=$(date +%s)
set +e
bash "$here/run-guest.sh" "$guest" "$job" "$run" "${LT_VM32_TIME_LIMIT:-2700}"
status=$?
set -e
# The pictures come back as BMP (the guest has no ImageMagick).
for picture in "$run"/results/*/*.bmp; do
    [ -e "$picture" ] || continue
    convert "$picture" "${picture%.bmp}.png" && rm -f "$picture"
done
passed=$(cat "$run"/results/*.status 2>/dev/null | grep -cx 0 || true)
total=$(wc -l <"$list")
rm -rf "$job"
echo "32-bit tier: $passed of $total runs passed; guest ready after $guest_seconds s," \
    "runs took $(($(date +%s) - tier_started)) s" | tee "$run/summary.txt"
exit $status
