#!/usr/bin/env bash
# Builds Strongroom and runs its main job. For now that is the command-line tool:
#   scripts/run.sh                     shows the tool's help
#   scripts/run.sh protect /media/usb  any of the tool's commands
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null
if [ $# -eq 0 ]; then
  exec build/default/bin/strongroom-cli --help
fi
exec build/default/bin/strongroom-cli "$@"
