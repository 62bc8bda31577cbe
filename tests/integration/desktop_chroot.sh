#!/usr/bin/env bash
# Runs the program folder on minimal Debian 12 and 13 desktops that have no Qt and
# none of our build tools (debootstrap minbase plus what every desktop has), as a
# person would after plugging in a stick: the tool protects a drive from a copy of
# the folder elsewhere, the copy that protect left on the drive unprotects it, and
# that copy's window starts on an X display, on Wayland and offscreen from only
# what it carries.
#   desktop_chroot.sh BUNDLE [SCREENSHOT_FOLDER]
# The desktops are made once into $STRONGROOM_DESKTOPS (default
# /var/cache/strongroom-desktops) and reused. Exit 77 (skipped) where debootstrap,
# chroot or mounting cannot run; under CI=true it fails instead.
set -uo pipefail

BUNDLE=$(realpath "${1:?usage: desktop_chroot.sh BUNDLE [SCREENSHOT_FOLDER]}")
SHOTS=$(realpath -m "${2:-$BUNDLE/../desktop-screenshots}")
CACHE=${STRONGROOM_DESKTOPS:-/var/cache/strongroom-desktops}
# shellcheck source=../skip.sh
source "$(dirname "$0")/../skip.sh"
DESKTOP_PACKAGES=(libgl1 libegl1 libfontconfig1 libfreetype6 libx11-6 libx11-xcb1 libxcb1
                  libdbus-1-3 fonts-dejavu-core)
failures=0

[ "$(id -u)" -eq 0 ] || skip "chroot and mounts need root"
for tool in debootstrap chroot Xvfb xdotool import weston; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$BUNDLE/Strongroom" ] || { echo "no window in $BUNDLE (build the bundle target)"; exit 1; }

fail() { echo "FAIL [$SUITE]: $*"; failures=$((failures + 1)); }

# A minimal desktop, made once: the smallest Debian plus the libraries every desktop
# has, and nothing else.
desktop() {
  local dir=$CACHE/$1
  [ -e "$dir/.complete" ] && return 0
  rm -rf "$dir"
  mkdir -p "$CACHE"
  debootstrap --variant=minbase "$1" "$dir" >"$CACHE/$1.log" 2>&1 || return 1
  chroot "$dir" apt-get install -y -qq "${DESKTOP_PACKAGES[@]}" \
    >>"$CACHE/$1.log" 2>&1 || return 1
  chroot "$dir" apt-get clean
  touch "$dir/.complete"
}

ROOT="" STICK="" XVFB="" WESTON=""
undo() {
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  [ -n "$WESTON" ] && kill "$WESTON" 2>/dev/null
  [ -n "$ROOT" ] || return 0
  pkill -9 -f "^/media/stick/KestrelVaultExt/" 2>/dev/null
  for m in "$ROOT/media/stick" "$ROOT/tmp/strongroom-wayland" "$ROOT/tmp/.X11-unix" "$ROOT/proc" "$ROOT"; do
    mountpoint -q "$m" && umount -l "$m"
  done
  rm -rf "$ROOT/opt/strongroom" "$STICK"
  ROOT="" XVFB="" WESTON=""
}
trap undo EXIT

in_desktop() { chroot "$ROOT" env -i HOME=/root PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
# Starts the window of the copy on the drive on X display `$1` and saves what it
# shows as `$2`.
window_shot() {
  in_desktop env DISPLAY="$1" /media/stick/KestrelVaultExt/Strongroom >/dev/null 2>&1 &
  DISPLAY=$1 timeout 20 xdotool search --sync --onlyvisible --name . >/dev/null 2>&1
  sleep 1
  DISPLAY=$1 import -window root "$2"
  pkill -f "^/media/stick/KestrelVaultExt/Strongroom"
  sleep 1
}
# Fails with `$3` unless process `$1` in the desktop has a file matching `$2` mapped.
expect_mapped() {
  local maps
  maps=$(in_desktop cat "/proc/$1/maps" | awk '{print $6}')
  grep -q "$2" <<<"$maps" || fail "$3"
}
content() { (cd "$1" && find . -path ./KestrelVaultExt -prune -o -type f -print0 | sort -z |
            xargs -0 sha256sum); }

run_suite() {
  ROOT=$CACHE/$SUITE
  STICK=$(mktemp /tmp/strongroom-stick.XXXXXX)
  # The desktop's own root is a mount point, so its mount table lists the stick
  # under the root the programs see.
  mount --bind "$ROOT" "$ROOT" && mount --bind /proc "$ROOT/proc" || { fail "bind mounts"; return; }
  mkdir -p "$ROOT/tmp/.X11-unix" "$ROOT/media/stick"
  mount --bind /tmp/.X11-unix "$ROOT/tmp/.X11-unix"
  truncate -s 256M "$STICK" && mkfs.ext4 -q "$STICK" && mount -o loop "$STICK" "$ROOT/media/stick" ||
    { fail "mount the stick"; return; }
  rm -rf "$ROOT/media/stick/lost+found" "$ROOT/root/.local"
  mkdir -p "$ROOT/media/stick/Photos" "$ROOT/media/stick/Documents"
  head -c 1048576 /dev/urandom > "$ROOT/media/stick/Photos/picture.raw"
  printf 'list\n' > "$ROOT/media/stick/Documents/list.txt"
  printf 'top\n' > "$ROOT/media/stick/readme-first.txt"
  local before; before=$(content "$ROOT/media/stick")
  cp -a "$BUNDLE" "$ROOT/opt/strongroom"

  # Every carried library and plug-in finds what it loads, there.
  local libraries missing
  libraries=$(in_desktop sh -c 'cd /opt/strongroom && for f in Strongroom strongroom-cli lib/* $(find plugins -name "*.so"); do ldd "$f" | sed "s|^|$f: |"; done') ||
    fail "could not list the libraries of the program folder in the desktop system"
  missing=$(grep 'not found' <<<"$libraries")
  [ -z "$missing" ] || fail "libraries missing: $missing"

  # Protect from a copy elsewhere; the copy it leaves on the drive unprotects it.
  printf 'pw\n' | in_desktop /opt/strongroom/strongroom-cli --password-stdin protect /media/stick ||
    fail "protect from the program folder"
  [ ! -e "$ROOT/media/stick/Photos" ] || fail "the drive's content stayed in view"
  diff -r "$BUNDLE" "$ROOT/media/stick/KestrelVaultExt" >/dev/null ||
    fail "the copy of the program left on the drive is not the whole program"
  printf 'pw\n' | in_desktop /media/stick/KestrelVaultExt/strongroom-cli --password-stdin \
    unprotect /media/stick || fail "unprotect with the copy on the drive"
  [ "$(content "$ROOT/media/stick")" = "$before" ] || fail "the drive's content changed"

  # The window of the copy on the drive, on an X display: the protect panel.
  local display=:$((90 + RANDOM % 100)) log=$ROOT/tmp/window.log
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & XVFB=$!
  sleep 1
  in_desktop env DISPLAY="$display" /media/stick/KestrelVaultExt/Strongroom >"$log" 2>&1 &
  local window
  window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name . 2>/dev/null | head -1)
  if [ -z "$window" ]; then
    fail "no window on the X display: $(cat "$log")"
  else
    sleep 1
    local size; size=$(DISPLAY=$display xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
    [ "$size" = 600x350 ] || fail "the window is $size, not 600x350"
    mkdir -p "$SHOTS"
    DISPLAY=$display import -window root "$SHOTS/$SUITE-protect-panel.png"
    # Qt comes from the folder, the C++ runtime and the drivers from the system.
    local pid; pid=$(pgrep -f "^/media/stick/KestrelVaultExt/Strongroom" | head -1)
    expect_mapped "$pid" '^/media/stick/KestrelVaultExt/lib/libQt6Widgets' \
      "Qt is not loaded from the program folder"
    expect_mapped "$pid" '^/media/stick/KestrelVaultExt/plugins/platforms/libqxcb.so' \
      "the xcb platform is not loaded from the program folder"
    expect_mapped "$pid" '^/usr/lib/x86_64-linux-gnu/libstdc++' "the C++ runtime is not the system's"
    echo "  [$SUITE] window $size, screenshot $SHOTS/$SUITE-protect-panel.png"
  fi
  pkill -f "^/media/stick/KestrelVaultExt/Strongroom"
  sleep 1

  # Chinese on a desktop without CJK fonts shows the glyphs the folder carries: the
  # panel drawn without the carried font (in boxes) looks different.
  local copy=$ROOT/media/stick/KestrelVaultExt zh=$SHOTS/$SUITE-protect-panel-zh-CN.png
  local font=WenQuanYiMicroHei-subset.ttf
  sed -i 's/^Default=.*/Default=zh-CN/' "$copy/config.ini"
  window_shot "$display" "$zh"
  mv "$copy/fonts/$font" "$ROOT/tmp/$font"
  window_shot "$display" "$ROOT/tmp/boxes.png"
  mv "$ROOT/tmp/$font" "$copy/fonts/$font"
  sed -i 's/^Default=.*/Default=English/' "$copy/config.ini"
  local differing
  differing=$(compare -metric AE "$zh" "$ROOT/tmp/boxes.png" null: 2>&1 | cut -d' ' -f1)
  [ "${differing%%.*}" -gt 1000 ] 2>/dev/null ||
    fail "the Chinese panel looks the same without the carried CJK font ($differing pixels differ)"
  echo "  [$SUITE] Chinese panel, screenshot $zh"
  kill "$XVFB"; XVFB=""
  sleep 1

  # A Wayland session (Weston on the host, its socket shared): the window keeps to
  # the desktop's own Wayland and EGL libraries, which a carried older copy would
  # break, and stays up.
  local runtime=/tmp/strongroom-wayland
  mkdir -p "$runtime" "$ROOT$runtime" && chmod 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-test \
    >/dev/null 2>&1 & WESTON=$!
  mount --bind "$runtime" "$ROOT$runtime"
  sleep 2
  in_desktop env XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland \
    /media/stick/KestrelVaultExt/Strongroom >"$log" 2>&1 &
  sleep 3
  pid=$(pgrep -f "^/media/stick/KestrelVaultExt/Strongroom" | head -1)
  if [ -z "$pid" ]; then
    fail "the window did not stay up on Wayland: $(cat "$log")"
  else
    expect_mapped "$pid" '^/media/stick/KestrelVaultExt/plugins/platforms/libqwayland' \
      "the Wayland platform is not loaded from the program folder"
    expect_mapped "$pid" '^/usr/lib/x86_64-linux-gnu/libwayland-client' \
      "the Wayland client library is not the desktop's"
    echo "  [$SUITE] window up on Wayland"
    pkill -f "^/media/stick/KestrelVaultExt/Strongroom"
  fi
  kill "$WESTON"; WESTON=""
  sleep 1
  umount "$ROOT$runtime"

  # The offscreen platform: the window starts and stays up without a display.
  in_desktop env QT_QPA_PLATFORM=offscreen /media/stick/KestrelVaultExt/Strongroom >"$log" 2>&1 &
  sleep 3
  if pgrep -f "^/media/stick/KestrelVaultExt/Strongroom" >/dev/null; then
    pkill -f "^/media/stick/KestrelVaultExt/Strongroom"
  else
    fail "the window did not stay up offscreen: $(cat "$log")"
  fi
  ! grep -qi "could not\|cannot\|failed" "$log" || fail "offscreen start complained: $(cat "$log")"
  undo
}

tested=0
for SUITE in bookworm trixie; do
  start=$(date +%s)
  if ! desktop "$SUITE"; then
    skip_part "[$SUITE]: could not make the desktop (see $CACHE/$SUITE.log)"
    continue
  fi
  run_suite
  echo "done [$SUITE] in $(($(date +%s) - start)) s"
  tested=$((tested + 1))
done
[ $tested -gt 0 ] || skip "no desktop could be made"
echo "$failures failures"
[ $failures -eq 0 ]
