#!/usr/bin/env bash
# Benchmark of the echo client and of one analysis pass beside fping (Debian),
# against a test network of its own (tools/testnet.sh with the prefix "cnb-", so
# that it never meets the network of a test run):
#   (a) round trips to a fast host and to the slow host, our client and fping;
#   (b) CPU seconds of one engine pass over 1,000 addresses against fping's.
# Needs root. The network is removed on exit, also on failure or interruption.
#   tools/bench-ping.sh [bench_ping options: --pings N --addresses N rtt pass]
# The build folder is ./build, or BUILD_DIR; the slow host's delay is
# CNB_SLOW_DELAY_MS (50 ms).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
export CNX_TESTNET_PREFIX=${CNB_TESTNET_PREFIX:-cnb-}
export CNX_SLOW_DELAY_MS=${CNB_SLOW_DELAY_MS:-50}
testnet=$root/tools/testnet.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "bench-ping: needs root (network namespaces, and fping's raw socket inside them)" >&2
  exit 1
fi
if ! command -v fping >/dev/null; then
  echo "bench-ping: installing fping"
  apt-get install -y -qq fping >/dev/null || { apt-get update -qq && apt-get install -y -qq fping >/dev/null; }
fi
"$root/tools/setup.sh"
"$root/tools/build.sh" "$build" >/dev/null

cleanup() {
  "$testnet" down >/dev/null || echo "bench-ping: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null

printf 'machine: %s, %s cores, load average %s\n\n' "$(uname -r)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
"$testnet" exec "$build/tests/bench/bench_ping" "$@"
printf '\nload average after the run: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
