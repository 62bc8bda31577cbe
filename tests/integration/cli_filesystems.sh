#!/usr/bin/env bash
# Runs the built strongroom-cli on real file systems mounted for the test (ext4 on a
# loop device, exFAT through exfat-fuse, NTFS through ntfs-3g) and proves that
# protect/unprotect, lock/unlock and disguise/restore bring back every byte.
# Exit 77 (skipped) where the machine cannot mount; under CI=true it fails instead.
set -uo pipefail

CLI=${1:?usage: cli_filesystems.sh PATH/TO/strongroom-cli}
# shellcheck source=../skip.sh
source "$(dirname "$0")/../skip.sh"
# shellcheck source=drive_content.sh
source "$(dirname "$0")/drive_content.sh"
[ "$(id -u)" -eq 0 ] || skip "mounting test images needs root"
[ -e /dev/fuse ] || skip "no /dev/fuse"

WORK=$(mktemp -d /tmp/strongroom-fs.XXXXXX)
export XDG_DATA_HOME=$WORK/appdata
MOUNT=$WORK/mnt
LOOP=""
failures=0
tested=0

trap 'cleanup; rm -rf "$WORK"' EXIT

fail() { echo "FAIL [$FS]: $*"; failures=$((failures + 1)); }

# A lock registers the marker type in the XDG data folder: the desktop then knows
# the marker's type and the entry that opens it.
marker_type() {
  [ -f "$XDG_DATA_HOME/applications/strongroom-kvltfile.desktop" ] || fail "no desktop entry"
  local opener=$CLI
  [ -f "$(dirname "$CLI")/Strongroom" ] && opener=$(dirname "$CLI")/Strongroom
  grep -q "^Exec=\"$opener\" %f$" "$XDG_DATA_HOME/applications/strongroom-kvltfile.desktop" ||
    fail "desktop entry does not open the program beside the tool"
  grep -q "^Comment=Locked by Strongroom$" "$XDG_DATA_HOME/applications/strongroom-kvltfile.desktop" ||
    fail "desktop entry does not describe the marker as locked by Strongroom"
  if command -v update-mime-database >/dev/null && command -v xdg-mime >/dev/null; then
    update-mime-database "$XDG_DATA_HOME/mime" >/dev/null 2>&1
    [ "$(xdg-mime query filetype "$1")" = application/x-strongroom-kvltfile ] ||
      fail "marker type not known to the desktop"
  fi
}

run_cli() { printf '%s\n' "$1" | "$CLI" --password-stdin "${@:2}"; }

for FS in ext4 exfat ntfs; do
  if ! mount_fs 2>/dev/null; then
    skip_part "[$FS]: cannot mount a test image here"
    cleanup; continue
  fi
  tested=$((tested + 1))
  # The image's loop device is a fixed disk whose volume has the mount point as root.
  "$CLI" drives --all --json | python3 -c '
import json, sys
disks = json.load(sys.stdin)
sys.exit(not any(e["root"] == sys.argv[1] and not d["removable"]
                 for d in disks for e in d["entries"]))' "$MOUNT" || fail "drives --all does not list the image"
  "$CLI" drives >"$WORK/drives.txt" || fail "drives"
  grep -qF "$MOUNT" "$WORK/drives.txt" && fail "drives lists a fixed disk"
  [ "$FS" = ext4 ] && rm -rf "$MOUNT/lost+found"
  ROOT=$MOUNT
  fill "$ROOT"
  before=$(manifest "$ROOT")

  # Protect, check the top level, a wrong password, then unprotect.
  run_cli secret protect "$ROOT" >/dev/null || fail "protect"
  [ -f "$ROOT/RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/\$\$\$/com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}/kvltpwd.ini" ] ||
    fail "no password file"
  [ -e "$ROOT/docs" ] && fail "docs still on the root"
  [ -e "$ROOT/.hidden" ] || fail ".hidden was moved"
  run_cli wrong unprotect "$ROOT" >/dev/null 2>&1; [ $? -eq 1 ] || fail "wrong password accepted"
  run_cli secret unlock "$ROOT" >/dev/null || fail "unprotect"
  [ -e "$ROOT/RECYCLER.BIN1" ] && fail "vault left behind"
  [ "$(manifest "$ROOT")" = "$before" ] || fail "protect round trip changed the content"

  # Lock with and without marker, then unlock.
  run_cli pw lock "$ROOT/docs" >/dev/null || fail "lock docs"
  [ -f "$ROOT/docs.kvlt" ] || fail "no marker"
  run_cli pw lock --no-marker "$ROOT/my.data" >/dev/null || fail "lock my.data"
  [ -e "$ROOT/my.data.kvlt" ] && fail "marker for --no-marker"
  marker_type "$ROOT/docs.kvlt"
  "$CLI" status --json | grep -q '"locked":\[{' || fail "status lists no lock"
  # The marker's own name unlocks its item; the tool's options go anywhere on the line.
  run_cli pw unlock "$ROOT/docs.kvlt" >/dev/null || fail "unlock docs by its marker"
  printf 'pw\n' | "$CLI" unlock "$ROOT/my.data" --password-stdin >/dev/null || fail "unlock my.data"
  [ -e "$ROOT/docs.kvlt" ] && fail "marker left after unlock"
  [ "$(manifest "$ROOT")" = "$before" ] || fail "lock round trip changed the content"

  # Disguise and restore.
  run_cli pw disguise "$ROOT/docs" --as printers >/dev/null || fail "disguise"
  [ -d "$ROOT/docs.{2227A280-3AEA-1069-A2DE-08002B30309D}" ] || fail "not disguised"
  run_cli pw restore "$ROOT/docs" >/dev/null || fail "restore"
  [ "$(manifest "$ROOT")" = "$before" ] || fail "disguise round trip changed the content"

  echo "ok [$FS]"
  cleanup
done

[ $tested -gt 0 ] || skip "no file system could be mounted"
echo "$tested file systems tested, $failures failures"
[ $failures -eq 0 ]
