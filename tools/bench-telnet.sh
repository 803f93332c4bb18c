#!/usr/bin/env bash
# Benchmark of the telnet page: the flood port of the test network's telnet server
# (20 MiB of 80-column lines and a 1 MiB line) through the page (offscreen) and, in
# the same run, through Debian's telnet client (inetutils-telnet) into a file, its
# standard input a pipe held open until the server closes. Wall time, CPU time,
# peak memory and the longest gap of a 10 ms timer in our process.
# Targets: <= 6 x the client's wall time, <= 100 MiB above idle, no gap over 100 ms.
# Uses a test network of its own (prefix "cnb-"); needs root. The network is
# removed on exit, also on failure or interruption. Build folder ./build or BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
export CNX_TESTNET_PREFIX=${CNB_TESTNET_PREFIX:-cnb-}
testnet=$root/tools/testnet.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "bench-telnet: needs root (network namespaces)" >&2
  exit 1
fi
if ! command -v telnet >/dev/null; then
  echo "bench-telnet: installing inetutils-telnet"
  apt-get install -y -qq inetutils-telnet >/dev/null || { apt-get update -qq && apt-get install -y -qq inetutils-telnet >/dev/null; }
fi
"$root/tools/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  "$root/tools/build.sh" "$build" >/dev/null || true
fi
cmake --build "$build" --target bench_telnet cnx_icmp_responder cnx_telnet_server >/dev/null

out=$(mktemp /tmp/bench-telnet.XXXXXX)
cleanup() {
  rm -f "$out"
  "$testnet" down >/dev/null || echo "bench-telnet: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null

printf 'machine: %s, %s cores, load average %s\n\n' "$(uname -r)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
status=0
"$testnet" exec "$build/tests/bench/bench_telnet" "$out" || status=$?
printf '\nload average after the run: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
