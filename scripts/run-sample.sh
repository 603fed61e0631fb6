#!/usr/bin/env bash
# Installs what is missing, builds, generates sample raw files and runs the main job on them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
echo "The main job is not built yet."
