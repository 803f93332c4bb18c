#!/usr/bin/env bash
# Installs what is missing, builds and starts Centinex. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Centinex needs a graphical display: run this command from a desktop session, or under a virtual one with \"xvfb-run -a tools/run.sh\"." >&2
  exit 2
fi
exec "$root/build/src/shell/centinex" "$@"
