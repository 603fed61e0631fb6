#!/usr/bin/env bash
# Installs the yardsticks bench/compare.sh measures against (a general raw
# converter and the JPEG encoder), with what the build needs, when they are
# missing. Safe to run again.
set -euo pipefail
exec bash "$(dirname "$0")/../scripts/install-deps.sh" dcraw libjpeg-turbo-progs
