#!/usr/bin/env bash
# Usage: coverage.sh BUILD CORPUS_FOLDER...
# The coverage of the decoder's multimedia run over the given corpus folders: builds
# fuzz_decode_entry_coverage in BUILD (the sanitizer tree), runs every input once, and prints
# for each function of the run libFuzzer's edges (without the sanitizers' failure branches)
# and the source-based line, region and branch figures of llvm-cov. Also prints the edges of
# the sanitizer build's own fuzz_decode_entry, which counts those failure branches too.
set -euo pipefail
build=$1
shift
cmake --build "$build" --target fuzz_decode_entry_coverage fuzz_decode_entry >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzzDir=$build/tests/fuzz
functions='DecodeAudioRun|StepWeights?|AddPeriod|ResetAudioState|PredictByte|WeightsDue|ReadCodeLengths|ReadTrailingTables'

LLVM_PROFILE_FILE=$work/run.profraw "$fuzzDir/fuzz_decode_entry_coverage" -runs=0 \
    -print_coverage=1 "$@" >"$work/edges.log" 2>&1
"$fuzzDir/fuzz_decode_entry" -runs=0 -print_coverage=1 "$@" >"$work/edges-sanitized.log" 2>&1
llvm-profdata merge -sparse "$work/run.profraw" -o "$work/run.profdata"

edges() {
    grep -E '^(UN)?COVERED_FUNC' "$1" | grep -E "$functions" |
        sed -E 's/^(UN)?COVERED_FUNC: hits: [0-9]+ edges: ([0-9]+\/[0-9]+) (\(anonymous namespace\)::)?([^ (]+).*/  \2  \4/' |
        sort -k2
}
echo "== libFuzzer edges, no sanitizers (covered/instrumented)"
edges "$work/edges.log"
echo "== libFuzzer edges, sanitizer build (UndefinedBehaviorSanitizer's checks included)"
edges "$work/edges-sanitized.log"
echo "== llvm-cov: regions, lines, branches of each function (count, missed, cover)"
source=$(cd "$(dirname "$0")/../.." && pwd)
llvm-cov report -show-functions -instr-profile "$work/run.profdata" \
    "$fuzzDir/fuzz_decode_entry_coverage" "$source/extract/LzDecoder.cpp" \
    "$source/extract/AudioDecoder.cpp" "$source/extract/AudioDecoder.h" | c++filt |
    grep -E "$functions" | sed -E 's/^[^ ]*:(_Z)/\1/' || true
echo "== lines of those functions never run"
llvm-cov show -instr-profile "$work/run.profdata" "$fuzzDir/fuzz_decode_entry_coverage" \
    "$source/extract/LzDecoder.cpp" "$source/extract/AudioDecoder.cpp" \
    "$source/extract/AudioDecoder.h" -show-line-counts |
    awk -v pattern="$functions" '
        /^\/.*:$/ { file = $0 }
        /^ *[0-9]+\|/ {
            split($0, part, "|")
            text = substr($0, length(part[1]) + length(part[2]) + 3)
            if (text ~ /^[A-Za-z].*\(/) inRun = (text ~ pattern)
            if (inRun && part[2] ~ /^ *0$/) printf "  %s:%d %s\n", file, part[1], text
        }'
