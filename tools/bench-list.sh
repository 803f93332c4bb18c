#!/usr/bin/env bash
# Benchmark of the list of machines: projects of 5,000 and 16,383 machines with 30
# stored records each (and 5,000 with 500), the list beside a stock QTableView over a
# QStandardItemModel behind a QSortFilterProxyModel with the same texts. Build to the
# first painted frame, sorts by Name, IP and Avg, one analysis pass handed to the
# engine, scrolling in wheel notches, memory per row and per stored record. Each run
# is its own process so that its memory is its own. Offscreen; nothing is sent.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" >/dev/null
bench="$root/build/tests/bench/bench_list"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for run in "5000 30" "16383 30" "5000 500"; do
  read -r nodes records <<<"$run"
  echo "== the list: $nodes machines x $records records"
  "$bench" list "$nodes" "$records"
  echo "== stock table and proxy model: $nodes machines x $records records"
  "$bench" stock "$nodes" "$records"
done
echo "load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
