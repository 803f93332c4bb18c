#!/usr/bin/env bash
# Benchmark of the project file: writes and reads a project of 16,383 machines
# with links and full alarm data; prints milliseconds and peak memory.
# Each step runs in its own process so that its peak memory is its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" >/dev/null
bench="$root/build/tests/bench/bench_projectfile"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nodes=${1:-16383}
"$bench" write "$work/big.pry" "$nodes" 5
"$bench" read "$work/big.pry" 5
printf 'file   %s bytes, %s lines\n' "$(stat -c %s "$work/big.pry")" "$(wc -l <"$work/big.pry")"
# for scale: the same bytes only read and split into lines by a common tool
start=$(date +%s%N); wc -l "$work/big.pry" >/dev/null; end=$(date +%s%N)
printf 'wc -l  reads the same file in %.1f ms\n' "$(echo "($end - $start)/1000000" | bc -l)"
