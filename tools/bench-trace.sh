#!/usr/bin/env bash
# Benchmark of the trace route beside Debian's traceroute, over the chain of
# routers of a test network of its own (tools/testnet.sh with the prefix "cnb-",
# so that it never meets the network of a test run): both trace the chain's
# named target, one probe per hop, names resolved through the network's DNS
# server; the hops must be the same, and both walls are printed.
# Needs root. The network is removed on exit, also on failure or interruption.
#   tools/bench-trace.sh [--runs N] [--screenshot]
# --screenshot also redraws the README's picture docs/trace-route.png (under Xvfb).
# The build folder is ./build, or BUILD_DIR.
set -euo pipefail
screenshot=0
args=()
for a in "$@"; do
  if [[ $a == --screenshot ]]; then screenshot=1; else args+=("$a"); fi
done
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
export CNX_TESTNET_PREFIX=${CNB_TESTNET_PREFIX:-cnb-}
testnet=$root/tools/testnet.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "bench-trace: needs root (network namespaces)" >&2
  exit 1
fi
for tool in traceroute dnsmasq; do
  if ! command -v "$tool" >/dev/null; then
    package=$tool
    [[ $tool == dnsmasq ]] && package=dnsmasq-base
    echo "bench-trace: installing $package"
    apt-get install -y -qq "$package" >/dev/null || { apt-get update -qq && apt-get install -y -qq "$package" >/dev/null; }
  fi
done
"$root/tools/setup.sh"
"$root/tools/build.sh" "$build" >/dev/null

cleanup() {
  "$testnet" down >/dev/null || echo "bench-trace: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null

printf 'machine: %s, %s cores, load average %s\n\n' "$(uname -r)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
"$testnet" exec "$build/tests/bench/bench_trace" "${args[@]}"
if [[ $screenshot == 1 ]]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$testnet" exec "$build/tests/bench/shot_trace" "$root/docs/trace-route.png"
fi
printf '\nload average after the run: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
