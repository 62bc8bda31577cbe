#!/usr/bin/env bash
# Runs the Windows build under Wine: the core test suite, then the Windows
# command-line tool on a drive letter declared removable, and round trips between
# the Linux and the Windows tool on one drive that both see (a Linux mount point
# and the Wine drive E:). Everything runs in a fresh Wine prefix made here.
#   wine_windows.sh WINDOWS_BIN_DIR LINUX_BIN_DIR
# Exit 77 (skipped) where Wine cannot start; under CI=true it fails instead.
set -uo pipefail

WINBIN=${1:?usage: wine_windows.sh WINDOWS_BIN_DIR LINUX_BIN_DIR}
LINBIN=${2:?usage: wine_windows.sh WINDOWS_BIN_DIR LINUX_BIN_DIR}
# shellcheck source=../skip.sh
source "$(dirname "$0")/../skip.sh"
# shellcheck source=drive_content.sh
source "$(dirname "$0")/drive_content.sh"
# shellcheck source=wine_prefix.sh
source "$(dirname "$0")/wine_prefix.sh"

command -v wine >/dev/null || skip "Wine is not installed"
for f in "$WINBIN/core_tests.exe" "$WINBIN/strongroom-cli.exe" "$LINBIN/strongroom-cli"; do
  [ -x "$f" ] || { echo "FAIL: $f is not built"; exit 1; }
done

WORK=$(mktemp -d /tmp/strongroom-wine.XXXXXX)
# Arguments and names reach Windows as UTF-16 through the UTF-8 locale.
export LC_ALL=C.UTF-8
export XDG_DATA_HOME=$WORK/linux-appdata
SHARED=$WORK/shared # E: under Wine
SECOND=$WORK/second # F: under Wine, a plain folder
LOOP_MOUNTED=0
failures=0

cleanup() {
  wineserver -k 2>/dev/null
  [ $LOOP_MOUNTED -eq 1 ] && umount "$SHARED"
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { timeout 300 wine "$@"; }
# The tools with the password on standard input: linux_cli PASSWORD ARGS...
linux_cli() { printf '%s\n' "$1" | "$LINBIN/strongroom-cli" --password-stdin "${@:2}"; }
windows_cli() { printf '%s\n' "$1" | win "$WINBIN/strongroom-cli.exe" --password-stdin "${@:2}"; }
# The vault's folders and files as they stand on disk, below a root.
vault_names() { (cd "$1" && find RECYCLER.BIN1 | LC_ALL=C sort); }

# The shared drive: a file system of its own, so that the Linux tool sees a drive
# root, and the same folder is E: under Wine.
mkdir -p "$SHARED"
if [ "$(id -u)" -eq 0 ] && truncate -s 64M "$WORK/shared.img" &&
   mkfs.ext4 -q "$WORK/shared.img" && mount -o loop "$WORK/shared.img" "$SHARED"; then
  LOOP_MOUNTED=1
  rm -rf "$SHARED/lost+found"
else
  skip_part "[cross-system]: mounting a shared drive needs root; the Windows tests run alone"
fi

# E: and F: are removable drives, as USB sticks are on Windows.
mkdir -p "$SECOND"
wine_prefix "$WORK/prefix" "e=$SHARED" "f=$SECOND" || skip "Wine cannot start here"

fill "$SHARED"
printf 'locked on Windows' > "$SHARED/cross-w.txt"
printf 'locked on Linux' > "$SHARED/cross-l.txt"
before=$(manifest "$SHARED")
LINUX_PW='lïnux-密码'
WINDOWS_PW='wïndows-密码'
echo "== Windows: lock an item with the Windows tool"
windows_cli "$WINDOWS_PW" lock --no-marker 'E:\Grüße 密码.txt' >/dev/null || fail "Windows lock"
[ -e "$SHARED/Grüße 密码.txt" ] && fail "the Windows lock left the item in place"

if [ $LOOP_MOUNTED -eq 1 ]; then
  echo "== Linux: lock an item with the Linux tool"
  linux_cli "$LINUX_PW" lock "$SHARED/notes.txt" >/dev/null || fail "Linux lock"
  # Its key holds the drive root, "//" and the path below it.
  printf 'E:\\\n%s\n%s\n' "$SHARED//notes.txt" "$LINUX_PW" > "$WORK/linux-line.txt"
  export STRONGROOM_CROSS_CHECK=$(winpath "$WORK/linux-line.txt")
fi

echo "== Windows: core test suite"
STRONGROOM_TEST_REMOVABLE_DRIVES='E:\;F:\' win "$WINBIN/core_tests.exe" --gtest_brief=1 ||
  fail "core tests under Wine"
unset STRONGROOM_CROSS_CHECK

if [ $LOOP_MOUNTED -eq 1 ]; then
  echo "== Linux: read the password line the Windows tool wrote"
  printf '%s\n%s\n%s\n' "$SHARED" 'E:\Grüße 密码.txt' "$WINDOWS_PW" > "$WORK/windows-line.txt"
  STRONGROOM_CROSS_CHECK=$WORK/windows-line.txt \
    "$LINBIN/core_tests" --gtest_filter='CrossSystem.*' --gtest_brief=1 ||
    fail "the Linux side cannot read the Windows password line"
  linux_cli "$LINUX_PW" unlock "$SHARED/notes.txt" >/dev/null || fail "Linux unlock"

  # An item opens wherever the drive is: locked on E: under Windows, unlocked at
  # the Linux mount point, and the reverse; a wrong password opens neither.
  echo "== Items locked on one system, unlocked on the other"
  windows_cli w-pw lock 'E:\cross-w.txt' >/dev/null || fail "Windows lock of cross-w.txt"
  linux_cli l-pw lock "$SHARED/cross-l.txt" >/dev/null || fail "Linux lock of cross-l.txt"
  linux_cli l-pw unlock "$SHARED/cross-w.txt" >/dev/null 2>&1 && fail "Linux took a wrong password"
  windows_cli w-pw unlock 'E:\cross-l.txt' >/dev/null 2>&1 && fail "Windows took a wrong password"
  linux_cli w-pw unlock "$SHARED/cross-w.txt" >/dev/null || fail "Linux unlock of a Windows lock"
  out=$(windows_cli l-pw unlock 'E:\cross-l.txt' 2>&1) || fail "Windows unlock of a Linux lock: $out"
  [ "$(cat "$SHARED/cross-w.txt" "$SHARED/cross-l.txt" 2>/dev/null)" = "locked on Windowslocked on Linux" ] ||
    fail "the items locked on the other system are not back"
  # A folder disguised on one system is restored on the other, by either name,
  # with its own password only.
  echo "== Folders disguised on one system, restored on the other"
  linux_cli l-pw disguise "$SHARED/docs" --as printers >/dev/null || fail "Linux disguise"
  windows_cli w-pw disguise 'E:\my.data' --as network-places >/dev/null || fail "Windows disguise"
  windows_cli w-pw restore 'E:\docs.{2227A280-3AEA-1069-A2DE-08002B30309D}' >/dev/null 2>&1 &&
    fail "Windows took a wrong password for a Linux disguise"
  linux_cli l-pw restore "$SHARED/my.data" >/dev/null 2>&1 && fail "Linux took a wrong password for a Windows disguise"
  windows_cli l-pw restore 'E:\docs.{2227A280-3AEA-1069-A2DE-08002B30309D}' >/dev/null ||
    fail "Windows restore of a Linux disguise"
  linux_cli w-pw restore "$SHARED/my.data" >/dev/null || fail "Linux restore of a Windows disguise"
  [ -d "$SHARED/docs" ] && [ -d "$SHARED/my.data" ] || fail "the disguised folders are not back"
  [ -e "$SHARED/.KestrelVaultExt-disguise" ] && fail "the list of disguised folders is left"
  # A password changed on one system opens the entry on the other; the old one no
  # longer does. passwd reads the current and the new password, a line each.
  echo "== Passwords changed on one system, used on the other"
  windows_cli w-pw lock 'E:\cross-w.txt' >/dev/null || fail "Windows lock of cross-w.txt"
  linux_cli l-pw disguise "$SHARED/docs" --as printers >/dev/null || fail "Linux disguise"
  linux_cli "$(printf 'w-pw\nl-new')" passwd "$SHARED/cross-w.txt" >/dev/null ||
    fail "Linux passwd of a Windows lock"
  windows_cli "$(printf 'l-pw\nw-new')" passwd 'E:\docs' >/dev/null ||
    fail "Windows passwd of a Linux disguise"
  windows_cli w-pw unlock 'E:\cross-w.txt' >/dev/null 2>&1 && fail "the old password still opens the item"
  windows_cli l-new unlock 'E:\cross-w.txt' >/dev/null || fail "Windows unlock with the password Linux set"
  linux_cli l-pw restore "$SHARED/docs" >/dev/null 2>&1 && fail "the old password still opens the folder"
  linux_cli w-new restore "$SHARED/docs" >/dev/null || fail "Linux restore with the password Windows set"
  [ "$(cat "$SHARED/cross-w.txt")" = "locked on Windows" ] && [ -d "$SHARED/docs" ] ||
    fail "the entries whose password changed are not back"
fi

echo "== Windows: drives through the mount manager"
# Wine's mount manager lists C: as a volume of a hard disk.
win "$WINBIN/strongroom-cli.exe" drives --all --json | python3 -c '
import json, sys
disks = json.load(sys.stdin)
sys.exit(not any(e["root"] == "C:\\" for d in disks for e in d["entries"]))' ||
  fail "drives --all does not list C:"

echo "== Windows: wrong password, unlock, disguise, records in %APPDATA%"
windows_cli wrong unlock 'E:\Grüße 密码.txt' >/dev/null 2>&1
[ $? -eq 1 ] || fail "the Windows tool took a wrong password"
windows_cli "$WINDOWS_PW" unlock 'E:\Grüße 密码.txt' >/dev/null || fail "Windows unlock"
windows_cli pw disguise 'E:\docs' --as recycle-bin >/dev/null || fail "Windows disguise"
[ -d "$SHARED/docs.{645FF040-5081-101B-9F08-00AA002F954E}" ] || fail "not disguised"
windows_cli pw restore 'E:\docs' >/dev/null || fail "Windows restore"
APPDATA_DIR=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/KestrelVaultExt)
history=$(iconv -f UTF-16 -t UTF-8 "$APPDATA_DIR/EncryptHistory.ini" 2>/dev/null | tr -d '\r')
[ "$(grep -c '^E:\\Grüße 密码.txt;' <<<"$history")" -eq 2 ] ||
  fail "lock history not in %APPDATA%: $history"
[ -f "$APPDATA_DIR/CamouflageHistory.ini" ] || fail "disguise history not in %APPDATA%"
[ "$(manifest "$SHARED")" = "$before" ] || fail "the Windows runs changed the content"
# On the second drive, a folder with a marker left in its place.
fill "$SECOND"
second_before=$(manifest "$SECOND")
windows_cli pw lock 'F:\Ωμέγα' >/dev/null 2>&1 && fail "locked a folder that is not there"
windows_cli pw lock 'F:\my.data' >/dev/null || fail "Windows lock on F:"
[ -f "$SECOND/my.data.kvlt" ] && [ ! -e "$SECOND/my.data" ] || fail "no marker, or item left on F:"
windows_cli pw unlock 'F:\my.data' >/dev/null || fail "Windows unlock on F:"
[ "$(manifest "$SECOND")" = "$second_before" ] || fail "the lock on F: changed the content"

if [ $LOOP_MOUNTED -eq 1 ]; then
  echo "== Round trip: protect on Linux, unprotect on Windows"
  linux_cli pw-Λ protect "$SHARED" >/dev/null || fail "Linux protect"
  linux_names=$(vault_names "$SHARED")
  grep -qxF 'RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/$$$/com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}/kvltpwd.ini' \
    <<<"$linux_names" || fail "the Linux vault is not where the Windows copies keep it: $linux_names"
  windows_cli pw-Λ unlock 'E:\' >/dev/null || fail "Windows unprotect"
  [ -e "$SHARED/RECYCLER.BIN1" ] && fail "vault left behind by the Windows unprotect"
  rm -rf "$SHARED/KestrelVaultExt"
  [ "$(manifest "$SHARED")" = "$before" ] || fail "Linux-to-Windows round trip changed the content"

  echo "== Round trip: protect on Windows, unprotect on Linux"
  windows_cli pw-Ω protect 'E:\' >/dev/null || fail "Windows protect"
  windows_names=$(vault_names "$SHARED")
  [ "$windows_names" = "$linux_names" ] ||
    fail "the vault names differ: Linux made [$linux_names], Windows made [$windows_names]"
  [ -e "$SHARED/docs" ] && fail "docs still on the root after the Windows protect"
  linux_cli pw-Ω unprotect "$SHARED" >/dev/null || fail "Linux unprotect"
  [ -e "$SHARED/RECYCLER.BIN1" ] && fail "vault left behind by the Linux unprotect"
  rm -rf "$SHARED/KestrelVaultExt"
  [ "$(manifest "$SHARED")" = "$before" ] || fail "Windows-to-Linux round trip changed the content"
fi

if [ $LOOP_MOUNTED -eq 1 ] && command -v strace >/dev/null; then
  # The list of entries a protect is moving is read by the other system: a
  # protect cut off on Linux is finished on Windows, which names the entry the
  # cut lost and brings back the rest, non-Latin names included.
  echo "== A protect cut off on Linux, finished on Windows"
  printf 'lost' > "$SHARED/lost-in-the-cut.txt"
  printf 'pw\n' | strace -f -qq -o /dev/null -e trace=renameat2 \
    -e inject=renameat2:signal=SIGKILL:when=3 "$LINBIN/strongroom-cli" --password-stdin \
    protect "$SHARED" >/dev/null 2>&1
  rm -f "$SHARED/lost-in-the-cut.txt" \
    "$SHARED/RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/\$\$\$/com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}/local/lost-in-the-cut.txt"
  out=$(windows_cli pw unlock 'E:\' 2>&1); rc=$?
  [ $rc -eq 1 ] || fail "the unprotect that finished a cut protect exited with $rc"
  [[ $out == *'"lost-in-the-cut.txt"'* ]] || fail "the entry lost in the cut is not named: $out"
  [[ $out == *'"docs"'* ]] && fail "an entry that came back is named as lost: $out"
  [ -e "$SHARED/RECYCLER.BIN1" ] && fail "vault left after the cut protect was finished"
  rm -rf "$SHARED/KestrelVaultExt"
  [ "$(manifest "$SHARED")" = "$before" ] || fail "the cut protect, finished on Windows, changed the content"
fi

echo "$failures failures"
[ $failures -eq 0 ]
