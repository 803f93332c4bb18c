#!/usr/bin/env bash
# Benchmark of the resolver functions (name -> address, address -> name) against
# the DNS server of a test network of its own (tools/testnet.sh with the prefix
# "cnb-", so that it never meets the network of a test run): 1,000 forward and
# 1,000 reverse lookups of the network's many names, one at a time and 50 at a
# time, beside getent (all keys in one process) and dig +short -f FILE @server;
# p50, p95, wall and CPU, and whether every answer is the expected one.
# Targets: one at a time <= 1.2 x getent per key and <= 1.5 x dig per key; 50 at a
# time <= 0.6 x our one-at-a-time wall.
# Needs root. The network is removed on exit, also on failure or interruption.
# The build folder is ./build, or BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
export CNX_TESTNET_PREFIX=${CNB_TESTNET_PREFIX:-cnb-}
testnet=$root/tools/testnet.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "bench-resolve: needs root (network namespaces)" >&2
  exit 1
fi
for tool in dig dnsmasq; do
  if ! command -v "$tool" >/dev/null; then
    package=bind9-dnsutils
    [[ $tool == dnsmasq ]] && package=dnsmasq-base
    echo "bench-resolve: installing $package"
    apt-get install -y -qq "$package" >/dev/null || { apt-get update -qq && apt-get install -y -qq "$package" >/dev/null; }
  fi
done
"$root/tools/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  "$root/tools/build.sh" "$build" >/dev/null || true
fi
cmake --build "$build" --target bench_resolve cnx_icmp_responder >/dev/null

cleanup() {
  "$testnet" down >/dev/null || echo "bench-resolve: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null

printf 'machine: %s, %s cores, load average %s\n\n' "$(uname -r)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
"$testnet" exec "$build/tests/bench/bench_resolve"
printf '\nload average after the run: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
