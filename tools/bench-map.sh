#!/usr/bin/env bash
# Benchmark of the map: projects of 5,000 machines (mixed sizes, 4,999 links) and
# of 16,383 machines; time from opening the file to the first painted frame, a
# full redraw, frames per second while 100 machines are dragged, peak memory.
# Each size runs in its own process so that its peak memory is its own. Runs on
# the offscreen platform; nothing is sent on the network.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" >/dev/null
bench="$root/build/tests/bench/bench_map"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for nodes in 5000 16383; do
  echo "== $nodes machines"
  "$bench" write "$work/map$nodes.pry" "$nodes"
  "$bench" open "$work/map$nodes.pry"
done
# the README's screenshots: tools/bench-map.sh --screenshots
if [[ ${1:-} == --screenshots ]]; then
  "$bench" screenshots "$root/docs"
fi
