#!/usr/bin/env bash
# Runs the built strongroom-cli on real file systems mounted for the test (ext4 on a
# loop device, exFAT through exfat-fuse, NTFS through ntfs-3g) and proves that
# protect/unprotect, lock/unlock and disguise/restore bring back every byte, also
# after a new password and a move of the drive.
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

trap 'for m in "$WORK/bind" "$WORK/mnt/view" "$WORK/elsewhere"; do mountpoint -q "$m" && umount "$m"; done; cleanup; rm -rf "$WORK"' EXIT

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

VAULT_FILES='RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/$$$/com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}'

# A pipe, a link to an endless device or a sparse 8 GB file at PATH; fails where
# this file system cannot hold that KIND (a pipe on exFAT).
plant() {
  case $1 in
    pipe) mkfifo "$2" 2>/dev/null ;;
    endless) ln -s /dev/zero "$2" 2>/dev/null ;;
    sparse) truncate -s 8G "$2" 2>/dev/null ;;
  esac
}

# Each COMMAND with a KIND planted as the file NAME: refused at once, naming it.
refused_naming() {
  local kind=$1 name=$2 args out rc
  shift 2
  for args in "$@"; do
    # shellcheck disable=SC2086 # the arguments are words
    out=$(printf 'pw\n' | timeout 20 "$CLI" --password-stdin $args 2>&1); rc=$?
    [ $rc -eq 1 ] && grep -qF "$name" <<<"$out" || fail "$args with a $kind as $name: exit $rc, $out"
  done
}

# What a hostile drive may hold where the program reads: a pipe, a link to an
# endless device or a sparse 8 GB file in place of the password file, the move
# list or the list of disguised folders. Every command answers at once; each that
# would change the drive is refused with a message that names the file, and nothing
# moves. A layout this file system cannot hold is left out here.
planted_files() {
  local place kind out rc list=.KestrelVaultExt-disguise
  for place in kvltpwd.ini kvltmove.lst; do
    for kind in pipe endless sparse; do
      mkdir -p "$ROOT/$VAULT_FILES"
      plant $kind "$ROOT/$VAULT_FILES/$place" || continue
      out=$(timeout 20 "$CLI" status 2>&1); rc=$?
      [ $rc -eq 124 ] && fail "status waits on a $kind as $place"
      refused_naming $kind $place "protect $ROOT" "lock $ROOT/notes.txt" "unlock $ROOT/notes.txt" \
        "unprotect $ROOT"
      rm -rf "$ROOT/RECYCLER.BIN1"
    done
  done
  for kind in pipe endless sparse; do
    plant $kind "$ROOT/$list" || { rm -f "$ROOT/$list"; continue; }
    refused_naming $kind $list "disguise $ROOT/docs --as printers" "restore $ROOT/docs" \
      "lock $ROOT/notes.txt"
    rm -f "$ROOT/$list"
  done
}

# Names compare as the file system compares them. Where it keeps case (ext4),
# "Report.txt" and "report.txt" are two items, each opened by its own password only;
# where it ignores case, a folder "DOCS" is the locked "docs", and an item in it is
# refused instead of landing behind docs's password.
case_twins() {
  if [ "$FS" = ext4 ]; then
    printf 'upper' > "$ROOT/Report.txt"; printf 'lower' > "$ROOT/report.txt"
    run_cli P1 lock "$ROOT/Report.txt" >/dev/null || fail "lock Report.txt"
    run_cli P2 lock "$ROOT/report.txt" >/dev/null || fail "lock report.txt beside Report.txt"
    run_cli P1 unlock "$ROOT/report.txt" >/dev/null 2>&1 && fail "report.txt opened by P1"
    run_cli P2 unlock "$ROOT/report.txt" >/dev/null || fail "unlock report.txt"
    "$CLI" status --json | grep -qF 'Report.txt' || fail "Report.txt's record dropped"
    run_cli P1 unlock "$ROOT/Report.txt" >/dev/null || fail "unlock Report.txt"
    [ "$(cat "$ROOT/Report.txt")$(cat "$ROOT/report.txt")" = upperlower ] || fail "case twins mixed"
    rm -f "$ROOT/Report.txt" "$ROOT/report.txt"
  else
    run_cli P1 lock "$ROOT/docs" >/dev/null || fail "lock docs"
    mkdir "$ROOT/DOCS" && printf 'a2' > "$ROOT/DOCS/a2.txt"
    run_cli P2 lock "$ROOT/DOCS/a2.txt" >/dev/null 2>&1 && fail "an item locked into the locked docs"
    [ -f "$ROOT/DOCS/a2.txt" ] || fail "DOCS/a2.txt moved"
    rm -rf "$ROOT/DOCS"
    run_cli P1 unlock "$ROOT/docs" >/dev/null || fail "unlock docs"
  fi
}

# A folder of the drive shown elsewhere through a bind mount is locked at the
# drive's own root, so it opens there once the bind is gone.
bind_mount() {
  local bind=$WORK/bind
  mkdir -p "$bind" && mount --bind "$ROOT/docs" "$bind" || { fail "bind mount"; return; }
  run_cli pw lock "$bind/sub" >/dev/null || fail "lock through the bind mount"
  [ -d "$ROOT/RECYCLER.BIN1" ] || fail "no vault at the drive's root"
  [ -e "$bind/RECYCLER.BIN1" ] && fail "a vault at the bind mount"
  umount "$bind"
  run_cli pw unlock "$ROOT/docs/sub.kvlt" >/dev/null || fail "unlock at the drive's own root"
}

# A folder of the drive where another folder is mounted shows that folder whatever
# moves: a lock or disguise of it is refused. So is a lock of the program's own
# folder reached through a second mount of its drive.
mount_points() {
  mkdir -p "$ROOT/view" && mount --bind "$ROOT/docs" "$ROOT/view" || { fail "bind mount inside"; return; }
  run_cli pw lock "$ROOT/view" >/dev/null 2>&1; [ $? -eq 1 ] || fail "a bind mount point was locked"
  run_cli pw disguise "$ROOT/view" --as printers >/dev/null 2>&1
  [ $? -eq 1 ] || fail "a bind mount point was disguised"
  run_cli pw protect "$ROOT" >/dev/null 2>&1; [ $? -eq 1 ] || fail "a root with a mount on top was protected"
  umount "$ROOT/view"; rmdir "$ROOT/view"
  # A folder also mounted elsewhere stays in view there; a mount of no device is a
  # mount point all the same.
  mkdir -p "$WORK/outside" && mount --bind "$ROOT/docs" "$WORK/outside" || { fail "bind mount outside"; return; }
  run_cli pw lock "$ROOT/docs" >/dev/null 2>&1; [ $? -eq 1 ] || fail "a folder mounted elsewhere was locked"
  run_cli pw protect "$ROOT" >/dev/null 2>&1; [ $? -eq 1 ] || fail "a root with a folder mounted elsewhere was protected"
  umount "$WORK/outside"
  mkdir -p "$ROOT/proc" && mount -t proc proc "$ROOT/proc" || { fail "proc mount inside"; return; }
  run_cli pw protect "$ROOT" >/dev/null 2>&1; [ $? -eq 1 ] || fail "a root with proc mounted on top was protected"
  umount "$ROOT/proc"; rmdir "$ROOT/proc"
  [ "$FS" = ext4 ] || return 0
  # A mount covered by a later one is out of sight: what is locked below the cover
  # goes into the vault of the drive that shows there.
  mkdir -p "$ROOT/m" && mount --bind "$ROOT/docs" "$ROOT/m" && mount --bind "$ROOT" "$ROOT" ||
    { fail "covered mount"; return; }
  echo covered > "$ROOT/m/file"
  run_cli pw lock "$ROOT/m/file" >/dev/null || fail "lock below a covering mount"
  [ -e "$ROOT/m/RECYCLER.BIN1" ] && fail "the vault went to a mount out of sight"
  run_cli pw unlock "$ROOT/m/file" >/dev/null || fail "unlock below a covering mount"
  umount "$ROOT"; umount "$ROOT/m"; rm -rf "$ROOT/m"
  local bind=$WORK/bind program=$ROOT/KestrelVaultExt
  mkdir -p "$program" "$bind" && cp "$CLI" "$program/" && mount --bind "$ROOT" "$bind" ||
    { fail "second mount"; return; }
  printf 'pw\n' | "$program/$(basename "$CLI")" --password-stdin lock "$bind/KestrelVaultExt" \
    >/dev/null 2>&1
  [ $? -eq 1 ] || fail "the program's folder was locked through a second mount of its drive"
  umount "$bind"
  # The program run from a bind mount of its own folder keeps that folder on the root.
  mount --bind "$program" "$bind" || { fail "bind of the program's folder"; return; }
  printf 'pw\n' | "$bind/$(basename "$CLI")" --password-stdin protect "$ROOT" >/dev/null 2>&1 ||
    fail "protect by the program run through a bind of its folder"
  [ -d "$program" ] || fail "protect moved the program's folder it was run from through a bind"
  umount "$bind"
  run_cli pw unprotect "$ROOT" >/dev/null || fail "unprotect after protect through a bind"
  rm -rf "$program"
}

# The image mounted again at DIR (the driver's device is kept for FUSE drivers).
mount_at() {
  case $FS in
    ext4) mount -o loop "$WORK/$FS.img" "$1" ;;
    exfat) mount.exfat-fuse "$LOOP" "$1" >/dev/null ;;
    ntfs) ntfs-3g "$LOOP" "$1" ;;
  esac
}

# The drive carries what restore needs: a folder disguised here is restored, by
# either name, with its password and no other, once the drive is mounted elsewhere
# for a user with no records of it.
disguise_travels() {
  local other=$WORK/elsewhere suffix='.{645FF040-5081-101B-9F08-00AA002F954E}'
  run_cli trip disguise "$ROOT/docs" --as recycle-bin >/dev/null || { fail "disguise before the move"; return; }
  run_cli trip disguise "$ROOT/my.data" --as recycle-bin >/dev/null || fail "second disguise before the move"
  mkdir -p "$other"
  umount "$MOUNT" && mount_at "$other" || { fail "cannot mount the image elsewhere"; return; }
  XDG_DATA_HOME=$WORK/elsewhere-data run_cli other restore "$other/docs$suffix" >/dev/null 2>&1
  [ $? -eq 1 ] || fail "a wrong password restored a moved disguise"
  XDG_DATA_HOME=$WORK/elsewhere-data run_cli trip restore "$other/docs$suffix" >/dev/null ||
    fail "restore by the disguised name after the move"
  XDG_DATA_HOME=$WORK/elsewhere-data run_cli trip restore "$other/my.data" >/dev/null ||
    fail "restore by the original name after the move"
  [ -e "$other/.KestrelVaultExt-disguise" ] && fail "the list of disguised folders is left"
  umount "$other" && mount_at "$MOUNT" || fail "cannot mount the image back"
}

# passwd: the current and the new password, a line each.
passwd_cli() { printf '%s\n%s\n' "$1" "$2" | "$CLI" --password-stdin passwd "$3"; }

# A new password for each kind of entry (a locked item by its marker, a disguised
# folder, a drive protected whole) opens it once the drive is mounted elsewhere,
# for a user with no records of it; the old password no longer does.
passwords_travel() {
  local other=$WORK/elsewhere data=$WORK/elsewhere-data
  run_cli old lock "$ROOT/docs" >/dev/null || { fail "lock before passwd"; return; }
  run_cli old disguise "$ROOT/my.data" --as printers >/dev/null || fail "disguise before passwd"
  passwd_cli wrong new "$ROOT/docs.kvlt" >/dev/null 2>&1
  [ $? -eq 1 ] || fail "passwd took a wrong current password"
  passwd_cli old new "$ROOT/docs.kvlt" >/dev/null || fail "passwd of a locked item"
  passwd_cli old new "$ROOT/my.data" >/dev/null || fail "passwd of a disguised folder"
  mkdir -p "$other"
  umount "$MOUNT" && mount_at "$other" || { fail "cannot mount the image elsewhere"; return; }
  XDG_DATA_HOME=$data run_cli old unlock "$other/docs.kvlt" >/dev/null 2>&1
  [ $? -eq 1 ] || fail "the old password unlocked after passwd"
  XDG_DATA_HOME=$data run_cli old restore "$other/my.data" >/dev/null 2>&1
  [ $? -eq 1 ] || fail "the old password restored after passwd"
  XDG_DATA_HOME=$data run_cli new unlock "$other/docs.kvlt" >/dev/null ||
    fail "the new password did not unlock after the move"
  XDG_DATA_HOME=$data run_cli new restore "$other/my.data" >/dev/null ||
    fail "the new password did not restore after the move"
  XDG_DATA_HOME=$data run_cli old protect "$other" >/dev/null || fail "protect before passwd"
  XDG_DATA_HOME=$data passwd_cli old new "$other" >/dev/null || fail "passwd of a protected drive"
  umount "$other" && mount_at "$MOUNT" || { fail "cannot mount the image back"; return; }
  run_cli old unprotect "$ROOT" >/dev/null 2>&1
  [ $? -eq 1 ] || fail "the old password unprotected after passwd"
  run_cli new unprotect "$ROOT" >/dev/null || fail "the new password did not unprotect after the move"
}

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

  disguise_travels
  [ "$(manifest "$ROOT")" = "$before" ] || fail "a disguise restored elsewhere changed the content"
  passwords_travel
  [ "$(manifest "$ROOT")" = "$before" ] || fail "new passwords changed the content"
  planted_files
  case_twins
  bind_mount
  mount_points
  [ "$(manifest "$ROOT")" = "$before" ] || fail "the hostile layouts changed the content"

  echo "ok [$FS]"
  cleanup
done

[ $tested -gt 0 ] || skip "no file system could be mounted"
echo "$tested file systems tested, $failures failures"
[ $failures -eq 0 ]
