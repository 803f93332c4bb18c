#!/usr/bin/env bash
# Benchmark of the machine properties' Connection and LOG pages with 0, 2,000 and
# 100,000 stored records: build + showNode of both pages to the first painted frame
# (beside a machine without records), the LOG page's first frame, a page change, the
# refresh after a ping, the memory an open adds; and "View records" beside Debian's
# mawk formatting the same (epoch, ms) pairs with strftime, both outputs compared.
# The whole window (all eight pages, through TPropiedades::openFor) is opened at the
# same three sizes. Each size runs in its own process. Offscreen; nothing is sent on the network.
# Targets at 100,000 records: open <= 1.2 x the empty open and <= 300 ms, refresh
# <= 2 ms, page change <= 16 ms, View records <= 1.5 x mawk, <= 5 MB added.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh"
if [[ ! -f "$root/build/build.ninja" ]]; then
  # configures the build folder; a failing target elsewhere does not stop this benchmark
  "$root/tools/build.sh" "$root/build" >/dev/null || true
fi
cmake --build "$root/build" --target bench_properties >/dev/null
bench="$root/build/tests/bench/bench_properties"
if ! command -v mawk >/dev/null; then
  echo "bench-properties: installing mawk"
  apt-get install -y -qq mawk >/dev/null || { apt-get update -qq && apt-get install -y -qq mawk >/dev/null; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LC_ALL=C
echo "load before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; TZ=${TZ:-unset}"

for records in 0 2000 100000; do
  echo "== the pages: $records records"
  "$bench" pages "$records" 2>/dev/null
done
for records in 0 2000 100000; do
  echo "== the whole window: $records records"
  "$bench" window "$records" 2>/dev/null
done

# mawk: the same stamps ("dd/mm/yyyy hh:mm.ss AM/PM ") and lines from the pairs file
prog='{ s = int($1 / 1000)
  if ($2 < $3) printf "%s: %d\n", strftime("%d/%m/%Y %I:%M.%S %p ", s), $2
  else printf "%s: WITHOUT ANSWER\n", strftime("%d/%m/%Y %I:%M.%S %p ", s) }'
for records in 2000 100000; do
  echo "== View records: $records records"
  out=$("$bench" export "$records" "$work/pairs" 2>/dev/null)
  grep -v '^export-median-ms' <<<"$out"
  ours=$(awk '/^export-median-ms/ { print $2 }' <<<"$out")
  times=()
  for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    mawk "$prog" "$work/pairs" >"$work/mawk.out"
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  mawk_ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.3f", a[int((NR + 1) / 2)] / 1000 }')
  printf '%-52s %10.3f ms median of 5\n' "mawk: the same lines from the pairs, to a file" "$mawk_ms"
  printf '%-52s %10.3f x\n' "View records / mawk" "$(awk -v a="$ours" -v b="$mawk_ms" 'BEGIN { print a / b }')"
  if cmp -s "$work/mawk.out" "$work/pairs.out"; then
    echo "the two files are the same, byte for byte"
  else
    echo "the two files differ:"
    diff "$work/mawk.out" "$work/pairs.out" | head -5
  fi
done
echo "load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
