#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (as root or with sudo).
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libcli11-dev clang-format
          g++-mingw-w64-x86-64-posix googletest wine wine64
          qt6-base-dev fonts-crosextra-carlito fonts-wqy-microhei python3-fonttools
          shared-mime-info desktop-file-utils xdg-utils
          libudev-dev pkg-config libgcrypt20-dev libgcrypt-mingw-w64-dev
          e2fsprogs exfat-fuse exfatprogs ntfs-3g fuse3 util-linux python3 python3-hypothesis
          strace clang libclang-rt-14-dev
          patchelf qt6-wayland qt6-translations-l10n debootstrap xvfb xdotool imagemagick
          weston openbox dpkg-dev x11-utils)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
