#!/usr/bin/env bash
# Benchmark of the multiple-machine properties window over 5,000 listed machines:
# Apply with every page, from the press to the painted frame (map, overview and the
# window); frames per second while a scale marker is dragged; peak memory. Beside it,
# one awk pass over the saved .pry that makes the same edits (each field found by its
# offset from "[new]") into a new file, and the two results compared line by line
# from the first machine on.
# Targets: Apply <= 250 ms and <= 1.5 x the awk pass; the drag >= 30 fps.
# Offscreen; nothing is sent on the network.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-5000}
if [[ ! -f "$root/build/build.ninja" ]]; then
  "$root/tools/build.sh" "$root/build" >/dev/null || true
fi
cmake --build "$root/build" --target bench_multiapply >/dev/null
bench="$root/build/tests/bench/bench_multiapply"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LC_ALL=C
echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

out=$("$bench" "$count" "$work/net.pry" 2>/dev/null)
grep -v '^apply-median-ms' <<<"$out"
ours=$(awk '/^apply-median-ms/ { print $2 }' <<<"$out")

# The local machine (the first record) is not listed. The values the window stored, as the file holds them (taken from the first listed
# machine of the applied file): the new type, description, time-out, port, records, the
# alarm matrix, play modes, lists, limits and the "Physical location" box.
applied="$work/net.pry.applied"
first=$(grep -n -m2 '^\[new\]' "$applied" | tail -1 | cut -d: -f1)
field() { sed -n "$((first + $1))p" "$applied" | tr -d '\r'; }
vars=(-v type="$(field 10)" -v desc="$(field 17)" -v timeout="$(field 19)" -v port="$(field 21)"
      -v records="$(field 25)" -v location="$(field 31)" -v matrix="$(field 39)" -v once="$(field 40)"
      -v mails="$(field 41)" -v sounds="$(field 42)" -v execs="$(field 43)")
for i in 0 1 2 3 4 5 6 7 8; do vars+=(-v "limit$i=$(field $((44 + i)))"); done

prog='BEGIN { RS = "\r\n"; ORS = "\r\n"; off = -1 }
$0 == "[new]" { off = 0; rec++; print; next }
$0 == "[FINAL]" { off = -1; print; next }
off >= 0 { off++ }
off == 1 && ($0 == "-1" || rec == 1) { off = -1 }
off == 10 { if ($0 != "0") $0 = type }
off == 17 { $0 = desc }
off == 19 { $0 = timeout }
off == 21 { $0 = port }
off == 23 || off == 24 { if ($0 + 0 > timeout + 0) $0 = timeout }
off == 25 { $0 = records }
off == 31 { $0 = location }
off == 39 { $0 = matrix }
off == 40 { $0 = once }
off == 41 { $0 = mails }
off == 42 { $0 = sounds }
off == 43 { $0 = execs }
off >= 44 && off <= 52 { $0 = (off == 44 ? limit0 : off == 45 ? limit1 : off == 46 ? limit2 : off == 47 ? limit3 : off == 48 ? limit4 : off == 49 ? limit5 : off == 50 ? limit6 : off == 51 ? limit7 : limit8) }
{ print }'
times=()
for run in 1 2 3 4 5 6 7; do
  start=$(date +%s%N)
  awk "${vars[@]}" "$prog" "$work/net.pry" >"$work/awk.pry"
  end=$(date +%s%N)
  times+=("$(( (end - start) / 1000 ))")
done
awk_ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.3f", a[int((NR + 1) / 2)] / 1000 }')
printf '%-52s %10.3f ms median of 7\n' "awk: the same edits over the saved .pry" "$awk_ms"
printf '%-52s %10.3f x\n' "Apply / awk" "$(awk -v a="$ours" -v b="$awk_ms" 'BEGIN { print a / b }')"
# the machines' part of both files (the header holds the recomputed cycle interval)
from=$(grep -n -m1 '^\[new\]' "$applied" | cut -d: -f1)
if cmp -s <(tail -n +"$from" "$applied") <(tail -n +"$from" "$work/awk.pry"); then
  echo "the machines in both files are the same, byte for byte"
else
  echo "the machines in the two files differ:"
  diff <(tail -n +"$from" "$applied") <(tail -n +"$from" "$work/awk.pry") | head -8
fi
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
