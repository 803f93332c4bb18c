#!/usr/bin/env bash
# Benchmark of the tree view and of the stored ping records. Projects of 5,000 and
# 16,383 machines, linked as on a floor plan, as one long chain and as a star: the
# tree window's first show and its rebuild ("Refresh tree"), beside a QTreeWidget
# filled with the same lines. Then the whole program with 16,383 machines holding
# 2,000 records each: resident memory, bytes per record, beside the same records
# kept as formatted time stamp texts (measured on 1,000 machines). Each step runs
# in its own process so that its memory is its own. Offscreen; nothing is sent.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" >/dev/null
bench="$root/build/tests/bench/bench_tree"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for nodes in 5000 16383; do
  for shape in plan chain star; do
    echo "== tree of $nodes machines, $shape"
    "$bench" write "$work/tree.pry" "$nodes" "$shape" >/dev/null
    "$bench" rebuild "$work/tree.pry"
  done
done
records=${1:-2000}
echo "== stored records: 16383 machines x $records records, whole program"
"$bench" write "$work/records.pry" 16383 plan >/dev/null
"$bench" records "$work/records.pry" "$records"
echo "== the same records as time stamp texts (before), 1000 machines x $records"
"$bench" textrecords 1000 "$records"
