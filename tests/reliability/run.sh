#!/usr/bin/env bash
# Runs the reliability harness on file systems it mounts itself (needs root,
# strace and /dev/fuse for the FUSE drivers); exit 77 (skipped) where it cannot,
# and a failure instead under CI=true.
#   run.sh PATH/TO/strongroom-cli [--long] [--fs ext4,exfat,ntfs] [--goals 1,2,...]
set -uo pipefail
# shellcheck source=../skip.sh
source "$(dirname "$0")/../skip.sh"
[ "$(id -u)" -eq 0 ] || skip "mounting test images needs root"
command -v strace >/dev/null || skip "strace is not installed"
exec /usr/bin/python3 "$(dirname "$0")/reliability.py" "$@"
