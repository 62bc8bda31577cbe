# Shared by the integration scripts (sourced): a drive's test content, the
# manifest that proves every byte of it came back, and the file-system images they
# mount (the script sets WORK, MOUNT and FS; LOOP holds a FUSE driver's device).

manifest() {
  # The program folder a protect leaves, and the vault tree an item unlock
  # leaves, are the program's own, and so is the vault's line in .hidden.
  (cd "$1" && find . -mindepth 1 ! -path './KestrelVaultExt*' ! -path './RECYCLER.BIN1*' \
       -printf '%y %p\n' | LC_ALL=C sort &&
     find . -type f ! -path './KestrelVaultExt*' ! -path './RECYCLER.BIN1*' ! -path ./.hidden \
       -print0 | LC_ALL=C sort -z | xargs -0r sha256sum &&
     if [ -f .hidden ]; then grep -vx RECYCLER.BIN1 .hidden | sha256sum; fi)
}

fill() {
  mkdir -p "$1/docs/sub" "$1/empty folder"
  printf 'alpha' > "$1/docs/a.txt"
  head -c 70000 /dev/urandom > "$1/docs/sub/blob.bin"
  printf 'top' > "$1/notes.txt"
  printf 'dot' > "$1/.hidden"
  printf 'unicode' > "$1/Grüße 密码.txt"
  mkdir -p "$1/my.data" && printf 'x' > "$1/my.data/inner"
}

mount_fs() {
  local img=$WORK/$FS.img
  rm -f "$img"; truncate -s 64M "$img"; mkdir -p "$MOUNT"
  case $FS in
    ext4) mkfs.ext4 -q "$img" && mount -o loop "$img" "$MOUNT" ;;
    exfat) mkfs.exfat -L TEST "$img" >/dev/null && LOOP=$(losetup -f --show "$img") &&
             mount.exfat-fuse "$LOOP" "$MOUNT" >/dev/null ;;
    ntfs) mkfs.ntfs -F -q -L TEST "$img" && LOOP=$(losetup -f --show "$img") &&
            ntfs-3g "$LOOP" "$MOUNT" ;;
  esac
}

cleanup() {
  mountpoint -q "$MOUNT" && umount "$MOUNT"
  [ -n "$LOOP" ] && losetup -d "$LOOP" 2>/dev/null
  LOOP=""
}
