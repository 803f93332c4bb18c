#!/usr/bin/env bash
# Configures (once) and builds one build folder: tools/build.sh DIR [cmake options...]
# A second run reuses the folder and only rebuilds what changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$1
shift

args=(-S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@")
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # let a fresh clone in another folder reuse what an earlier build compiled
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
fi
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake "${args[@]}" >/dev/null
fi
cmake --build "$dir" -- -j"$(nproc)"
