#!/usr/bin/env bash
# Draws the README's picture of the telnet page (docs/telnet.png): the main window
# connected to the demo port of the telnet server of a test network of its own
# (tools/testnet.sh with the prefix "cnt-"), after two commands, on a virtual display
# (Xvfb). Needs root. The network is removed on exit, also on failure or
# interruption. Runs serialized with the net tests (flock).
#   tools/screenshot-telnet.sh [DIR]      (default: docs)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
dir=$(cd "${1:-$root/docs}" && pwd)
export CNX_TESTNET_PREFIX=${CNT_TESTNET_PREFIX:-cnt-}
testnet=$root/tools/testnet.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "screenshot-telnet: needs root (network namespaces)" >&2
  exit 1
fi
command -v xvfb-run >/dev/null || { echo "screenshot-telnet: needs xvfb-run (Debian package xvfb)" >&2; exit 1; }
"$root/tools/build.sh" "$build" >/dev/null

exec 9>/tmp/centinex-net.lock
flock 9
cleanup() {
  "$testnet" down >/dev/null || echo "screenshot-telnet: removing the test network failed; run: CNX_TESTNET_PREFIX=$CNX_TESTNET_PREFIX $testnet down" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$testnet" up --responder "$build/tests/net/cnx_icmp_responder" >/dev/null
"$testnet" exec xvfb-run -a -s "-screen 0 1600x1200x24" "$build/tests/bench/screenshot_telnet" "$dir"
