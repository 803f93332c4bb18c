#!/usr/bin/env bash
# Draws the README's pictures of the machine properties window, all eight pages
# (docs/properties-<page>.png), from one program: the office map's file server with
# records of real answers of a test network of its own (tools/testnet.sh with the
# prefix "cns-"; the slow host answers after 700 ms), on a virtual display (Xvfb).
# Needs root. The network is removed on exit, also on failure or interruption.
# Runs serialized with the net tests (flock).
#   tools/screenshot-properties.sh [DIR]      (default: docs)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
dir=$(cd "${1:-$root/docs}" && pwd)
export CNX_TESTNET_PREFIX=${CNS_TESTNET_PREFIX:-cns-}
export CNX_SLOW_DELAY_MS=700
testnet=$root/tools/testnet.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "screenshot-properties: needs root (network namespaces)" >&2
  exit 1
fi
command -v xvfb-run >/dev/null || { echo "screenshot-properties: needs xvfb-run (Debian package xvfb)" >&2; exit 1; }
"$root/tools/build.sh" "$build" >/dev/null

exec 9>/tmp/centinex-net.lock
flock 9
cleanup() {
  "$testnet" down >/dev/null || echo "screenshot-properties: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null
"$testnet" exec xvfb-run -a -s "-screen 0 1600x1200x24" "$build/tests/bench/screenshot_properties" "$dir"
