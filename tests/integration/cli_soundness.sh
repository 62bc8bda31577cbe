#!/usr/bin/env bash
# Runs the built strongroom-cli as people would on file systems mounted for the
# test, on the paths where a file could be lost or a drive stranded: 24 copies at
# once, a normal user's own folders on a file system whose top only root may
# write, an entry that leaves the vault while an unprotect runs, the vault under
# another spelling on exFAT, the program's own folder, a drive opened elsewhere.
# Exit 77 (skipped) where the machine cannot mount; under CI=true it fails instead.
set -uo pipefail

CLI=$(realpath "${1:?usage: cli_soundness.sh PATH/TO/strongroom-cli}")
# shellcheck source=../skip.sh
source "$(dirname "$0")/../skip.sh"
# shellcheck source=drive_content.sh
source "$(dirname "$0")/drive_content.sh"
[ "$(id -u)" -eq 0 ] || skip "mounting test images needs root"
[ -e /dev/fuse ] || skip "no /dev/fuse"

WORK=$(mktemp -d /tmp/strongroom-sound.XXXXXX)
chmod 755 "$WORK"
export XDG_DATA_HOME=$WORK/appdata
MOUNT=$WORK/mnt
VAULT='RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/$$$/com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}'
LOOP=""
failures=0

trap 'cleanup; rm -rf "$WORK"' EXIT

fail() { echo "FAIL [$FS]: $*"; failures=$((failures + 1)); }
run_cli() { printf '%s\n' "$1" | "$CLI" --password-stdin "${@:2}"; }
# The tool's text for a message key in the shipped English file.
text() { grep -m1 "^$1=" "$(dirname "$CLI")/Languages/English.ini" | cut -d= -f2- | cut -c1-40; }
password_lines() {
  local text
  [ -e "$ROOT/$VAULT/kvltpwd.ini" ] || { echo 0; return; } # gone with the vault
  text=$(iconv -f UTF-16LE -t UTF-8 "$ROOT/$VAULT/kvltpwd.ini") || { echo unreadable; return; }
  grep -c ';' <<<"$text"
}

# 12 items locked beforehand are unlocked while 12 others are locked, all at once;
# then the 12 are unlocked too. Every item must be back, every line gone.
concurrent_tools() {
  local i pids=()
  for i in $(seq -w 1 24); do printf 'item %s' "$i" > "$ROOT/item-$i"; done
  for i in $(seq -w 1 12); do run_cli "pw$i" lock "$ROOT/item-$i" >/dev/null || fail "lock item-$i"; done
  for i in $(seq -w 1 24); do
    if [ "$i" -le 12 ]; then run_cli "pw$i" unlock "$ROOT/item-$i" >"$WORK/tool-$i" 2>&1 &
    else run_cli "pw$i" lock "$ROOT/item-$i" >"$WORK/tool-$i" 2>&1 & fi
    pids+=($!)
  done
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || fail "tool $((i + 1)) of 24 failed: $(cat "$WORK/tool-$(printf %02d $((i + 1)))")"; done
  for i in $(seq 13 24); do run_cli "pw$i" unlock "$ROOT/item-$i" >/dev/null || fail "unlock item-$i"; done
  local back=0
  for i in $(seq -w 1 24); do [ "$(cat "$ROOT/item-$i" 2>/dev/null)" = "item $i" ] && back=$((back + 1)); done
  [ $back -eq 24 ] || fail "$back of 24 items back after 24 tools at once"
  [ "$(password_lines)" = 0 ] || fail "password lines left: $(password_lines)"
  "$CLI" status --json | grep -q '"locked":\[\]' || fail "records left after every unlock"
  rm -f "$ROOT"/item-*
}

# An entry that leaves the vault while an unprotect runs is named, not passed over:
# the first move waits three seconds, and "docs" is taken out of the vault meanwhile.
entry_gone_during_unprotect() {
  cp -a "$ROOT/docs" "$WORK/docs"
  run_cli pw protect "$ROOT" >/dev/null || { fail "protect"; return; }
  printf 'pw\n' | strace -f -qq -o /dev/null -e trace=renameat2 \
    -e inject=renameat2:delay_enter=3000000:when=1 \
    "$CLI" --password-stdin unprotect "$ROOT" >"$WORK/out" 2>&1 &
  local pid=$! i
  for i in $(seq 50); do [ -e "$ROOT/$VAULT/kvltmove.lst" ] && break; sleep 0.1; done
  rm -rf "$ROOT/$VAULT/local/docs"
  wait $pid; local rc=$?
  [ $rc -eq 1 ] || fail "unprotect reported $rc with an entry gone"
  grep -q '"docs"' "$WORK/out" || fail "the entry that left the vault is not named: $(cat "$WORK/out")"
  [ -e "$ROOT/RECYCLER.BIN1" ] && fail "vault left after the unprotect"
  mv "$WORK/docs" "$ROOT/docs"
}

# Locking the vault, a part of it (in any spelling the file system takes) or the
# program's own folder is refused, and changes nothing. The program runs from a
# folder on the test drive, as from a stick, so that nothing else is at stake.
own_items() {
  local program=$ROOT/apps/KestrelVaultExt
  mkdir -p "$program"
  cp -a "$CLI" "$(dirname "$CLI")/Languages" "$(dirname "$CLI")/config.ini" "$program/"
  run_cli pw lock --no-marker "$ROOT/notes.txt" >/dev/null || fail "lock notes.txt"
  local before; before=$(cd "$ROOT" && find . | LC_ALL=C sort)
  local path out
  for path in "$ROOT/$VAULT/kvltpwd.ini" "$ROOT/RECYCLER.BIN1" "$program" "$program/Languages" \
              "$ROOT/apps"; do
    out=$(printf 'pw\n' | "$program/strongroom-cli" --password-stdin lock "$path" 2>&1) &&
      fail "locked $path"
    [[ $out == *"$(text MSG0127)"* ]] || fail "no clear text for $path: $out"
  done
  if [ "$FS" = exfat ]; then
    out=$(run_cli pw lock "$ROOT/recycler.bin1/MICROSOFT-7701091-6666888-16826688" 2>&1) &&
      fail "locked the vault under another spelling"
  fi
  # Vault folders mounted elsewhere are still the vault.
  mkdir -p "$WORK/bind-local" "$WORK/bind-recycler"
  if mount --bind "$ROOT/$VAULT/local" "$WORK/bind-local" &&
     mount --bind "$ROOT/RECYCLER.BIN1" "$WORK/bind-recycler"; then
    out=$(run_cli pw lock "$WORK/bind-local/notes.txt" 2>&1) && fail "locked through a bind mount"
    [[ $out == *"$(text MSG0127)"* ]] || fail "no clear text through a bind mount: $out"
    out=$(run_cli pw protect "$WORK/bind-recycler" 2>&1) && fail "protected the vault through a bind mount"
  else
    fail "cannot bind-mount the vault folders"
  fi
  umount "$WORK/bind-local" "$WORK/bind-recycler" 2>/dev/null
  [ "$(cd "$ROOT" && find . | LC_ALL=C sort)" = "$before" ] || fail "a refused lock changed the drive"
  run_cli pw unlock "$ROOT/notes.txt" >/dev/null || fail "unlock notes.txt"
  rm -rf "$ROOT/apps"
}

# Unlocking a deep item leaves a drive that reads as not protected and protects.
deep_unlock() {
  run_cli pw lock "$ROOT/docs/sub/blob.bin" >/dev/null || fail "lock a deep item"
  run_cli pw unlock "$ROOT/docs/sub/blob.bin" >/dev/null || fail "unlock a deep item"
  [ -e "$ROOT/$VAULT/local" ] && fail "folders left in the vault"
  "$CLI" status "$ROOT" | grep -q ": not protected" || fail "status after a deep unlock"
  run_cli pw protect "$ROOT" >/dev/null || fail "protect after a deep unlock"
  run_cli pw unprotect "$ROOT" >/dev/null || fail "unprotect after a deep unlock"
}

# Protected here, opened by another user: this user's record gives way to the drive.
opened_elsewhere() {
  run_cli pw protect "$ROOT" >/dev/null || fail "protect"
  XDG_DATA_HOME=$WORK/other run_cli pw unprotect "$ROOT" >/dev/null || fail "unprotect elsewhere"
  "$CLI" status --json "$ROOT" | grep -q '"protected":false,"locked":\[\]' ||
    fail "status keeps a record the drive contradicts"
  run_cli pw protect "$ROOT" >/dev/null || fail "protect again after the drive was opened elsewhere"
  run_cli pw unprotect "$ROOT" >/dev/null || fail "unprotect"
}

# A normal user on a file system whose top only root may write: items in the
# home folder lock with the vault there; anything else is refused up front.
normal_user() {
  id strongroom-test >/dev/null 2>&1 || useradd -M -d /nonexistent strongroom-test || {
    skip_part "[$FS]: cannot add a test user"; return; }
  local home=$ROOT/home/strongroom-test
  mkdir -p "$home/Documents" && printf 'mine' > "$home/Documents/secret.txt"
  printf 'root' > "$ROOT/outside.txt"
  chown -R strongroom-test: "$home"; chmod 755 "$ROOT"
  as_user() {
    printf 'pw\n' | HOME=$home XDG_DATA_HOME=$home/.local/share \
      setpriv --reuid=strongroom-test --regid=strongroom-test --clear-groups \
      "$CLI" --password-stdin "$@"
  }
  local out
  out=$(as_user lock "$home/Documents/secret.txt" 2>&1) || fail "user's lock in the home folder: $out"
  [ -e "$home/$VAULT/local/Documents/secret.txt" ] || fail "the vault is not in the home folder"
  out=$(as_user lock "$ROOT/outside.txt" 2>&1) && fail "user locked outside the home folder"
  [[ $out == *"$(text MSG0129)"* ]] || fail "no clear text outside the home folder: $out"
  out=$(as_user protect "$home" 2>&1) && fail "user protected the home folder whole"
  out=$(as_user unlock "$home/Documents/secret.txt" 2>&1) || fail "user's unlock: $out"
  [ "$(cat "$home/Documents/secret.txt")" = mine ] || fail "the user's file did not come back"
  [ "$(cat "$ROOT/outside.txt")" = root ] || fail "a refused lock moved a file"
  rm -rf "$ROOT/home" "$ROOT/outside.txt"
}

# A drive filled to its last blocks, with 0 to 15 blocks left: a protect that runs
# out of room says so, and unprotect brings everything back without needing any.
full_drive() {
  local out rc free size
  dd if=/dev/zero of="$ROOT/filler" bs=64k status=none 2>/dev/null
  size=$(stat -c %s "$ROOT/filler")
  for free in $(seq 0 15); do
    truncate -s $((size - free * 4096)) "$ROOT/filler"
    out=$(run_cli pw protect "$ROOT" 2>&1); rc=$?
    [ -e "$ROOT/docs" ] && [ $rc -eq 0 ] && fail "protect reported success with docs in plain view"
    [ $rc -ne 0 ] && [[ $out != *"No space left"* ]] && fail "protect failed without saying why: $out"
    if [ ! -e "$ROOT/docs" ]; then
      out=$(run_cli pw unprotect "$ROOT" 2>&1) || fail "unprotect with $free blocks free: $out"
    fi
    [ -e "$ROOT/docs" ] || fail "docs not back with $free blocks free"
  done
  rm -f "$ROOT/filler"
  [ -e "$ROOT/RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688" ] &&
    fail "vault left on a full drive: $(ls -R "$ROOT/RECYCLER.BIN1" | head -5)"
}

# Each root and item opens with its own password only, wherever the drive is
# mounted; lines written by earlier versions still open as before.
digest() { # the 30-character digest earlier versions wrote
  python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import digest_reference as d
print(d.password_digest(sys.argv[2]))' "$(dirname "$0")/../fixtures" "$1"
}
passwords() {
  local out
  # A lock planted on a protected root is refused; the owner's password opens it.
  run_cli OWNER protect "$ROOT" >/dev/null || fail "protect with OWNER"
  printf 'n' > "$ROOT/new.txt"
  out=$(run_cli EVIL lock "$ROOT/new.txt" 2>&1) && fail "a lock was planted on a protected root"
  [[ $out == *"$(text MSG0131)"* ]] || fail "no clear text for a lock on a protected root: $out"
  run_cli EVIL unprotect "$ROOT" >/dev/null 2>&1 && fail "the planted password opened the drive"
  run_cli OWNER unprotect "$ROOT" >/dev/null || fail "OWNER does not open the drive"
  rm -f "$ROOT/new.txt"

  # Items locked by two people: neither password opens the drive as a whole.
  run_cli ME lock "$ROOT/notes.txt" >/dev/null || fail "lock by ME"
  run_cli THEM lock "$ROOT/my.data" >/dev/null || fail "lock by THEM"
  out=$(run_cli ME unlock "$ROOT" 2>&1) && fail "an item's password opened the drive"
  [[ $out == *" 2 "* ]] || fail "the refusal does not say how many items are locked: $out"
  [ -e "$ROOT/notes.txt" ] && fail "an item came back with the drive refused"
  "$CLI" status "$ROOT" | grep -q ": not protected" || fail "status calls a drive of items protected"

  # Mounted elsewhere, the items and then the drive open with their passwords.
  remount "$WORK/elsewhere" || return
  run_cli THEM unlock "$ROOT/notes.txt" >/dev/null 2>&1 && fail "THEM opened ME's item"
  run_cli ME unlock "$ROOT/notes.txt" >/dev/null || fail "ME's item at another mount point"
  run_cli THEM unlock "$ROOT/my.data" >/dev/null || fail "THEM's item at another mount point"
  run_cli P protect "$ROOT" >/dev/null || fail "protect at another mount point"
  remount "$MOUNT" || return
  run_cli P unprotect "$ROOT" >/dev/null || fail "the drive does not open back at its first mount point"

  # Lines written before: the root's line first, then two items'. Unlocking one
  # rewrites the file in key order; the root still opens with its own password.
  local vault=$ROOT/$VAULT
  mkdir -p "$vault/local"
  mv "$ROOT/docs" "$ROOT/notes.txt" "$vault/local/"
  { printf '%s;%s\r\n' "$ROOT" "$(digest P)"
    printf '%s;%s\r\n' "$ROOT/docs" "$(digest I)"
    printf '%s;%s\r\n' "$ROOT/notes.txt" "$(digest I)"; } |
    iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$vault/kvltpwd.ini"
  run_cli I unlock "$ROOT/notes.txt" >/dev/null || fail "an item's line written before"
  run_cli I unprotect "$ROOT" >/dev/null 2>&1 && fail "the other line opened the drive"
  run_cli P unprotect "$ROOT" >/dev/null || fail "the root's line written before"
}
# A step after the data moved fails (here the .hidden list, made immutable): the
# tool says it is done, warns of that step, and exits with 3; nothing is blocked.
# An entry that cannot move is named, with the system's reason, and nothing moves.
honest_reports() {
  local out rc
  printf 'mine\n' > "$ROOT/.hidden"
  chattr +i "$ROOT/.hidden" 2>/dev/null || { skip_part "[$FS]: no immutable files here"; return; }
  out=$(run_cli pw protect "$ROOT" 2>&1); rc=$?
  [ $rc -eq 3 ] || fail "protect with an unwritable .hidden exited with $rc: $out"
  [[ $out == *"$(text MSG0136 | cut -c1-20)"* ]] || fail "the warning does not name the step: $out"
  [ -e "$ROOT/docs" ] && fail "protect warned but did not protect"
  out=$(run_cli pw unprotect "$ROOT" 2>&1) || fail "unprotect with an unwritable .hidden: $out"
  chattr -i "$ROOT/.hidden"
  rm -f "$ROOT/.hidden"; printf 'dot' > "$ROOT/.hidden"
  chattr +i "$ROOT/notes.txt"
  out=$(run_cli pw protect "$ROOT" 2>&1) && fail "protect succeeded with an entry that cannot move"
  chattr -i "$ROOT/notes.txt"
  [[ $out == *'"notes.txt"'* ]] || fail "the entry that held protect back is not named: $out"
  [ -e "$ROOT/docs" ] || fail "a failed protect left docs in the vault"

  # Moves that fail half-way, in both directions: the message says where the
  # entries are and what brings them back, and that brings them back.
  out=$(printf 'pw\n' | strace -f -qq -o /dev/null -e trace=renameat2 \
          -e inject=renameat2:error=EIO:when=3+ "$CLI" --password-stdin protect "$ROOT" 2>&1)
  [[ $out == *"$(text MSG0138 | cut -c1-30)"* ]] ||
    fail "a protect that could not undo its moves does not say so: $out"
  run_cli pw unprotect "$ROOT" >/dev/null || fail "unprotect after a protect that could not undo"
  run_cli pw protect "$ROOT" >/dev/null || fail "protect"
  out=$(printf 'pw\n' | strace -f -qq -o /dev/null -e trace=renameat2 \
          -e inject=renameat2:error=EIO:when=3 "$CLI" --password-stdin unprotect "$ROOT" 2>&1)
  [[ $out == *"$(text MSG0139 | cut -c1-30)"* ]] || fail "a partial unprotect does not say so: $out"
  # The program's own readme that cannot go never keeps the data in the vault.
  cp "$(dirname "$CLI")/ZUDUzurede-Readme.txt" "$ROOT/"
  chattr +i "$ROOT/ZUDUzurede-Readme.txt"
  out=$(run_cli pw unprotect "$ROOT" 2>&1); rc=$?
  chattr -i "$ROOT/ZUDUzurede-Readme.txt"
  [ $rc -eq 3 ] || fail "unprotect with an immutable readme exited with $rc: $out"
  [ -e "$ROOT/docs" ] || fail "an immutable readme kept the data in the vault"
  rm -f "$ROOT/ZUDUzurede-Readme.txt"
}

# Mounts the drive's file system at `$1` instead, and takes ROOT there.
remount() {
  mkdir -p "$1"
  umount "$ROOT" || { fail "cannot unmount $ROOT to mount it at $1"; return 1; }
  case $FS in
    ext4) mount -o loop "$WORK/$FS.img" "$1" ;;
    exfat) mount.exfat-fuse "$LOOP" "$1" >/dev/null ;;
  esac
  ROOT=$1
}

tested=0
for FS in ext4 exfat; do
  if ! mount_fs 2>/dev/null; then skip_part "[$FS]: cannot mount a test image here"; cleanup; continue; fi
  rm -rf "$MOUNT/lost+found" "$XDG_DATA_HOME"
  ROOT=$MOUNT
  fill "$ROOT"
  before=$(manifest "$ROOT")
  concurrent_tools
  own_items
  deep_unlock
  opened_elsewhere
  entry_gone_during_unprotect
  full_drive
  passwords
  [ "$FS" = ext4 ] && honest_reports
  [ "$FS" = ext4 ] && normal_user
  [ "$(manifest "$ROOT")" = "$before" ] || fail "the drive's content changed"
  echo "done [$FS]"
  tested=$((tested + 1))
  cleanup
done
[ $tested -gt 0 ] || skip "no file system could be mounted"
echo "$failures failures"
[ $failures -eq 0 ]
