#!/usr/bin/env bash
# Benchmark of the port checker beside nmap (Debian's package), in one run, over a
# test network of its own (tools/testnet.sh with the prefix "cnb-"):
#   (a) TCP ports 1-1024 of the ports host, beside nmap -sT -n -Pn: the same open
#       set; the wall against the 1,024 ms pacing floor (one start per 1 ms tick);
#       CPU per port of both;
#   (b) UDP ports 1-1024 (200 ms time-out), beside nmap -sU: ours listed exactly
#       where nmap says open or open|filtered; both walls;
#   (c) two machines at once sharing the limit: TCP 0-65535 of the ports host and
#       UDP 0-65535 at 200 ms of the black hole: wall, peak checks, peak RSS and
#       the event loop's latency (p50/p99/max) from a 5 ms probe timer;
#   (d) the stop with 150 connects pending to the black hole.
# Needs root. The network is removed on exit, also on failure or interruption.
#   tools/bench-ports.sh [a|b|c|d|all|screenshot]
# "screenshot" redraws the README's picture docs/ports-page.png (under Xvfb).
# The build folder is ./build, or BUILD_DIR.
set -euo pipefail
part=${1:-all}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
export CNX_TESTNET_PREFIX=${CNB_TESTNET_PREFIX:-cnb-}
testnet=$root/tools/testnet.sh
host=10.213.0.30

if [[ $(id -u) -ne 0 ]]; then
  echo "bench-ports: needs root (network namespaces)" >&2
  exit 1
fi
if ! command -v nmap >/dev/null; then
  echo "bench-ports: installing nmap"
  apt-get install -y -qq nmap >/dev/null || { apt-get update -qq && apt-get install -y -qq nmap >/dev/null; }
fi
# CNB_NO_BUILD=1 uses the build folder as it is (its bench_ports and responder must exist)
if [[ ${CNB_NO_BUILD:-0} != 1 ]]; then
  "$root/tools/setup.sh"
  "$root/tools/build.sh" "$build" >/dev/null
fi

cleanup() {
  "$testnet" down >/dev/null || echo "bench-ports: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null


printf 'machine: %s, %s cores, load average %s\n\n' "$(uname -r)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
if [[ $part == a || $part == all ]]; then
  ours=$("$testnet" exec "$build/tests/bench/bench_ports" a)
  echo "$ours"
  /usr/bin/time -f '%e %U %S' -o /tmp/bench-ports-time "$testnet" exec nmap -sT -n -Pn -p1-1024 "$host" -oG /tmp/bench-ports-nmap >/dev/null
  read -r wall user sys </tmp/bench-ports-time
  nopen=$(grep -o 'Ports: .*' /tmp/bench-ports-nmap | tr ',' '\n' | grep '/open/' | sed -E 's#^ *(Ports: )?([0-9]+)/.*#\2#' | sort -n | paste -sd, -)
  printf 'nmap -sT wall_ms=%.0f cpu_us_per_port=%.1f open=%s\n' "$(bc <<<"$wall*1000")" "$(bc -l <<<"($user+$sys)*1000000/1024")" "$nopen"
  oopen=$(sed -E 's/.*open=//' <<<"$ours")
  [[ $oopen == "$nopen" ]] && echo "(a) same open set: yes" || echo "(a) same open set: NO (ours $oopen, nmap $nopen)"
  owall=$(sed -E 's/.*wall_ms=([0-9]+).*/\1/' <<<"$ours")
  printf '(a) wall / 1024 ms floor = %.3f (target <= 1.15)\n\n' "$(bc -l <<<"$owall/1024")"
fi
if [[ $part == b || $part == all ]]; then
  ours=$("$testnet" exec "$build/tests/bench/bench_ports" b)
  echo "$ours"
  /usr/bin/time -f '%e %U %S' -o /tmp/bench-ports-time "$testnet" exec nmap -sU -n -Pn -p1-1024 "$host" -oG /tmp/bench-ports-nmap >/dev/null
  read -r wall user sys </tmp/bench-ports-time
  nopen=$(grep -o 'Ports: .*' /tmp/bench-ports-nmap | tr ',' '\n' | grep -E '/(open|open\|filtered)/' | sed -E 's#^ *(Ports: )?([0-9]+)/.*#\2#' | sort -n | paste -sd, -)
  printf 'nmap -sU wall_ms=%.0f cpu_us_per_port=%.1f open_or_filtered=%s\n' "$(bc <<<"$wall*1000")" "$(bc -l <<<"($user+$sys)*1000000/1024")" "$nopen"
  oopen=$(sed -E 's/.*open=//' <<<"$ours")
  [[ $oopen == "$nopen" ]] && echo "(b) listed <=> nmap open or open|filtered: yes" || echo "(b) listed <=> nmap open|filtered: NO (ours $oopen, nmap $nopen)"
  echo
fi
if [[ $part == c || $part == all ]]; then
  "$testnet" exec "$build/tests/bench/bench_ports" c
fi
if [[ $part == d || $part == all ]]; then
  "$testnet" exec "$build/tests/bench/bench_ports" d
fi
if [[ $part == screenshot ]]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$testnet" exec "$build/tests/bench/shot_ports" "$root/docs/ports-page.png"
fi
printf '\nload average after the run: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
