#!/usr/bin/env bash
# Configures and builds everything into build/ (Release with debug info).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# A compiler cache keyed on paths relative to the checkout lets every clone
# and work tree on the machine reuse one another's objects.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDESK_WERROR=ON "${launcher[@]}" "$@" >/dev/null
cmake --build build -j"$(nproc)"
