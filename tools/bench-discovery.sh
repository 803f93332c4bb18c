#!/usr/bin/env bash
# Benchmark of the machine search and the trace route, in one run inside a test
# network of its own (tools/testnet.sh with the prefix "cnd-", so that it never
# meets the network of a test run):
#   1. the routed /24 (.0 - .253; time-out 1000 ms, one try): our range search beside
#      fping -a -r 0 -t 1000 -g and nmap -sn -PE --max-retries 0 (installed here from
#      Debian); wall, CPU and peak memory of each; the answered sets must be equal;
#      our wall against 1.1 x (254 x 50 ms) + 1000 ms
#   2. the trace over the chain of routers beside traceroute -I -q 1 -N 1 (bench_trace)
#   3. lateness of a 10 ms timer on the GUI thread while 255 search workers run
#      (the silent range, time-out 15000 ms) and while about 1,000 results arrive
#      (the answering, named /22); target p99 <= 50 ms
#   4. "Add all" of 16,000 cards from a scripted search (nothing sent) beside
#      tools/bench-map.sh's open of a 16,000-machine project; target <= 2 x the open
# Every address comes from the network's lists. Needs root. Serialized with the
# net tests (flock); the network is removed on exit, also on failure or interruption.
#   tools/bench-discovery.sh
# The build folder is ./build, or BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
export CNX_TESTNET_PREFIX=${CND_TESTNET_PREFIX:-cnd-}
testnet=$root/tools/testnet.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "bench-discovery: needs root (network namespaces)" >&2
  exit 1
fi
for tool in fping nmap traceroute dnsmasq; do
  if ! command -v "$tool" >/dev/null; then
    package=$tool
    [[ $tool == dnsmasq ]] && package=dnsmasq-base
    echo "bench-discovery: installing $package"
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$package" >/dev/null || { apt-get update -qq && apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$package" >/dev/null; }
  fi
done
"$root/tools/setup.sh"
"$root/tools/build.sh" "$build" >/dev/null
bench=$build/tests/bench/bench_discovery

exec 9>/tmp/centinex-net.lock
flock 9
cleanup() {
  "$testnet" down >/dev/null || echo "bench-discovery: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null

# the ranges, from the network's lists
lan24=$("$testnet" list lan24-answering | head -n1 | cut -d. -f1-3)
silent=$("$testnet" list silent-range | head -n1)           # a.b.c.0/23
silent_first=${silent%/*}
silent_base=$(cut -d. -f1-2 <<<"$silent_first")
silent_third=$(cut -d. -f3 <<<"$silent_first")
silent_last=$silent_base.$((silent_third + 1)).253
mapfile -t many < <("$testnet" list names | awk '$2 ~ /\.many\./ { print $1 }')
[[ -n $lan24 && -n $silent_first && ${#many[@]} -gt 0 ]] || { echo "bench-discovery: the network wrote no lists" >&2; exit 1; }
many_first=${many[0]}
many_last=${many[${#many[@]} - 1]}

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
printf 'machine: %s, %s cores, load average %s\n' "$(uname -r)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
status=0
echo
echo "== 1. the /24 beside fping and nmap"
"$testnet" exec "$bench" sweep "$lan24.0" "$lan24.253" || status=1
echo
echo "== 2. the trace route beside traceroute"
"$testnet" exec "$build/tests/bench/bench_trace" --runs 3 || status=1
echo
echo "== 3. the GUI thread while the search runs"
"$testnet" exec "$bench" latency-workers "$silent_first" "$silent_last" || status=1
echo
"$testnet" exec "$bench" latency-results "$many_first" "$many_last" || status=1
echo
echo "== 4. add all of 16,000 cards beside opening a 16,000-machine project"
"$bench" addall 16000 || status=1
work=$(mktemp -d)
"$build/tests/bench/bench_map" write "$work/map16000.pry" 16000 >/dev/null
echo "tools/bench-map.sh's open of the same size:"
"$build/tests/bench/bench_map" open "$work/map16000.pry" | grep -E '^(machines|open to first paint|peak memory)'
rm -rf "$work"
printf '\nload average after the run: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
