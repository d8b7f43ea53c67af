#!/usr/bin/env bash
# The main job, run by './build.sh run' after the build: for now, the archive tool (which runs
# the same reader, decoder and driver as setup.exe) lists, tests and extracts a sample archive.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ltarc=build/native/tools/ltarc/ltarc
sample=tests/fixtures/independent-rar20/c25_solid_basic.rar
"$ltarc" list "$sample"
"$ltarc" test "$sample"
"$ltarc" extract "$sample" build/main-job-output
ls -l build/main-job-output
