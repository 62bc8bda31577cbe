#!/usr/bin/env bash
# Builds Strongroom, copies its program folder onto a drive and starts it from
# there, as a user would after copying it onto a USB stick:
#   scripts/run.sh             on a demo drive (/tmp/strongroom-demo-drive, with sample
#                              files: the program works only where people keep data)
#   scripts/run.sh /media/usb  on the drive mounted there
# Started from a drive without a vault it asks for a new password and protects the
# drive; started again it asks for that password and unlocks the drive.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The Windows tool travels in the program folder too.
cmake --preset windows >/dev/null
cmake --build --preset windows --target strongroom-cli >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default --target bundle

drive=${1:-}
if [ -z "$drive" ]; then
  drive=/tmp/strongroom-demo-drive
  if [ ! -d "$drive" ]; then
    mkdir -p "$drive/Photos/2026" "$drive/Documents"
    printf 'Shopping list\n- bread\n- coffee\n' > "$drive/Documents/list.txt"
    printf 'Notes from the trip.\n' > "$drive/Photos/2026/notes.txt"
    head -c 1048576 /dev/urandom > "$drive/Photos/2026/picture.raw"
    printf 'A file at the top of the drive.\n' > "$drive/readme-first.txt"
    echo "Demo drive with sample files: $drive"
  fi
fi
[ -d "$drive" ] || { echo "No such drive folder: $drive" >&2; exit 2; }

program=$drive/KestrelVaultExt
mkdir -p "$program"
cp -a build/default/bundle/. "$program/"
echo "Program folder: $program"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on. From a desktop session, start:" >&2
  echo "  $program/Strongroom" >&2
  echo "or use the command-line tool: $program/strongroom-cli --help" >&2
  exit 1
fi
cd "$program"
exec "$program/Strongroom"
