#!/usr/bin/env bash
# The main job, run by './build.sh run' after the build: for now, list a sample archive with
# the project's own reader (the archive tool runs the same code as setup.exe).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build/native/tools/ltarc/ltarc list tests/fixtures/independent-rar20/c25_solid_basic.rar
