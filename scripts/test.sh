#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then a short fuzzing run
# of every reader of outside bytes (60 seconds a target; fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 600)
LUMIDESK_FUZZ_SECONDS=${LUMIDESK_FUZZ_SECONDS:-60} LUMIDESK_FUZZ_JOBS=${LUMIDESK_FUZZ_JOBS:-4} \
  bash scripts/fuzz-smoke.sh
