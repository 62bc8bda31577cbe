#!/usr/bin/env bash
# Runs the reliability harness on file systems it mounts itself (needs root,
# strace and /dev/fuse for the FUSE drivers); exit 77 (skipped) where it cannot.
#   run.sh PATH/TO/strongroom-cli [--long] [--fs ext4,exfat,ntfs] [--goals 1,2,...]
set -uo pipefail
if [ "$(id -u)" -ne 0 ]; then echo "SKIP: mounting test images needs root"; exit 77; fi
command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
exec python3 "$(dirname "$0")/reliability.py" "$@"
