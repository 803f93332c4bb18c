#!/usr/bin/env bash
# Draws the README's pictures of the program configuration window
# (docs/configuration-general.png, docs/configuration-mail.png) against a private
# keyring (tools/with-keyring.sh), offscreen.
#   tools/screenshot-configuration.sh [DIR]      (default: docs)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
dir=$(cd "${1:-$root/docs}" && pwd)
"$root/tools/build.sh" "$build" >/dev/null
QT_QPA_PLATFORM=offscreen "$root/tools/with-keyring.sh" -- "$build/tests/bench/screenshot_configuration" "$dir"
