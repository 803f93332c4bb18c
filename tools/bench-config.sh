#!/usr/bin/env bash
# Benchmark of the project properties window. Projects of 16,383 machines in one
# tree (as on a floor plan) and as one long chain: "Project properties..." to the
# painted window beside the same on an empty project (limit 1.2 x empty + 20 ms),
# beside one awk pass over the saved .pry computing the same type and tree counts
# (which must be the same); the memory the window adds; Apply of a new link pen
# until the map and the overview are repainted beside "Redraw all" on the same map
# in the same run (limit 1.5 x). Offscreen; nothing is sent.
#   tools/bench-config.sh [--screenshots]   (--screenshots: the README's pictures into docs/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# configured once by the project's build script; then only this benchmark is built
[[ -f "$root/build/build.ninja" ]] || "$root/tools/build.sh" "$root/build" >/dev/null
cmake --build "$root/build" --target bench_projectprops >/dev/null
bench="$root/build/tests/bench/bench_projectprops"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [[ ${1:-} == --screenshots ]]; then
  exec "$bench" shots "$root/docs"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The page's counts from the file: per type, every machine, and those whose parents
# lead to the local machine (slot 0), plus the local machine itself.
counts_awk='
/^\[new\]\r?$/ { k = 0; slot++; next }
/^\[FINAL\]/ { exit }
slot > 0 {
  k++; sub(/\r$/, "")
  if (k == 1) id = $0 + 0
  else if (k == 9 && id >= 0) parent[id] = $0 + 0
  else if (k == 10 && id >= 0) { type[id] = $0 + 0; ids[++n] = id }
}
function intree(i,   j, path, m, r) {
  m = 0
  while (!(i in known)) {
    if (i == 0) { known[i] = 1; break }
    if (i < 0 || !(i in type)) { known[i] = 0; break }
    path[++m] = i; i = parent[i]
  }
  r = known[i]
  for (j = 1; j <= m; j++) known[path[j]] = r
  return r
}
END {
  for (j = 1; j <= n; j++) { i = ids[j]; total[type[i]]++; if (i != 0 && intree(i)) tree[type[i]]++ }
  tree[0]++
  printf "counts total"; for (t = 0; t < 13; t++) printf " %d", total[t] + 0
  printf " tree"; for (t = 0; t < 13; t++) printf " %d", tree[t] + 0
  printf "\n"
}'

for shape in tree chain; do
  echo "== 16383 machines, $shape"
  "$bench" write "$work/$shape.pry" 16383 "$shape" >/dev/null 2>&1
  out=$("$bench" measure "$work/$shape.pry" 2>/dev/null)
  grep -v '^counts' <<<"$out"
  start=$(date +%s%N)
  awkcounts=$(awk "$counts_awk" "$work/$shape.pry")
  end=$(date +%s%N)
  printf '%-44s %9.1f ms\n' "awk pass over the .pry (same counts)" "$(( (end - start) / 1000 ))e-3"
  if [[ "$(grep '^counts' <<<"$out")" == "$awkcounts" ]]; then
    echo "counts: the window and awk agree"
  else
    echo "counts DIFFER:"; grep '^counts' <<<"$out"; echo "$awkcounts"; exit 1
  fi
done
