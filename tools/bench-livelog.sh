#!/usr/bin/env bash
# Benchmark of the live log's daily file: the time of one save after 100 and
# after 10,000 entries (each entry saved as the program saves it), beside the
# time of writing the whole log anew. The LOGs folder is a temporary one.
# The build folder is ./build, or BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup.sh"
"$root/tools/build.sh" "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/bench/bench_livelog" "$work" "${1:-300}"
