#!/usr/bin/env bash
# The Windows window under Wine, on an X display with a window manager, driven by
# keyboard and mouse as a person would: the window's test suites, then
# Strongroom.exe started from E:\KestrelVaultExt protects E: and unlocks it, the
# full window locks and unlocks an item through its lock page and shows its drive
# page (empty: Wine's mount manager knows no USB disk), and a drive protected by one
# system's window opens with the other's, also after the Windows window changed its
# password. Screenshots of each step are kept.
#   wine_window.sh BUNDLE WINDOWS_BIN [SCREENSHOT_FOLDER]
# BUNDLE is the program folder (the Linux programs and Strongroom.exe), WINDOWS_BIN
# the Windows build's binaries (its window test suites). Exit 77 (skipped) where
# Wine, Xvfb, openbox or xdotool is missing; under CI=true it fails instead.
set -uo pipefail

BUNDLE=$(realpath "${1:?usage: wine_window.sh BUNDLE WINDOWS_BIN [SCREENSHOT_FOLDER]}")
WINBIN=$(realpath "${2:?usage: wine_window.sh BUNDLE WINDOWS_BIN [SCREENSHOT_FOLDER]}")
SHOTS=$(realpath -m "${3:-$BUNDLE/../wine-screenshots}")
here=$(dirname "$0")
# shellcheck source=../skip.sh
source "$here/../skip.sh"
# shellcheck source=x_display.sh
source "$here/x_display.sh"
# shellcheck source=wine_prefix.sh
source "$here/wine_prefix.sh"
# shellcheck source=drive_content.sh
source "$here/drive_content.sh"
command -v wine >/dev/null || skip "Wine is not installed"
missing=$(x_tools_missing) && skip "$missing is not installed"
for f in "$BUNDLE/Strongroom.exe" "$BUNDLE/Strongroom" "$WINBIN/gui_tests.exe" \
         "$WINBIN/fullwindow_tests.exe"; do
  [ -e "$f" ] || { echo "FAIL: $f is not built"; exit 1; }
done

WORK=$(mktemp -d /tmp/strongroom-wine-window.XXXXXX)
DRIVE=$WORK/drive # E: under Wine
MOUNTED=0
# Arguments and names reach Windows as UTF-16 through the UTF-8 locale.
export LC_ALL=C.UTF-8
# ASCII only: xdotool types other characters by remapping a key each time, which
# can lose one on a loaded machine (the window's own tests type non-ASCII ones).
PASSWORD="Strong-Pass-42"
NEW_PASSWORD="Other-Pass-17"
failures=0
pids=()
cleanup() {
  kill "${pids[@]}" 2>/dev/null
  wineserver -k 2>/dev/null
  x_stop
  [ $MOUNTED -eq 1 ] && umount "$DRIVE"
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
shot() { x import -window root "$SHOTS/$1.png"; }
# Wine names every window of a program after its executable.
windows_program_windows() { x xdotool search --onlyvisible --classname '^strongroom\.exe$' 2>/dev/null; }
linux_program_windows() { x xdotool search --onlyvisible --pid "$PROGRAM" 2>/dev/null; }

# start_windows [ARGS...]: Strongroom.exe from the program folder on E:.
start_windows() {
  x wine 'E:\KestrelVaultExt\Strongroom.exe' "$@" >>"$WORK/window.log" 2>&1 &
  PROGRAM=$!
  pids+=("$PROGRAM")
  WINDOWS=windows_program_windows
}
start_linux() {
  (cd "$DRIVE/KestrelVaultExt" &&
     exec env DISPLAY="$DISPLAY_NUMBER" XDG_DATA_HOME="$WORK/appdata" ./Strongroom \
       >>"$WORK/window.log" 2>&1) &
  PROGRAM=$!
  pids+=("$PROGRAM")
  WINDOWS=linux_program_windows
}

# The program's first window, once it has the keyboard focus.
first_window() {
  wait_focus "$WINDOWS" || { tail -20 "$WORK/window.log" >&2; return 1; }
}

# A dialog that opened over window `$1` (`$2` names it) gets the focus, is kept as
# screenshot `$3` and is confirmed with Enter.
confirm_dialog() {
  wait_focus "$WINDOWS" "$1" >/dev/null || { fail "no $2"; return; }
  shot "$3"
  x xdotool key Return
}

# Protect the drive in the compact panel: password, Tab, password, Enter, and
# Enter on the message, after which the program ends.
protect_by_keyboard() {
  local panel
  panel=$(first_window) || { fail "the protect panel has no keyboard focus"; return; }
  shot "$1-protect-panel"
  x xdotool type --delay 30 "$PASSWORD"
  x xdotool key Tab
  x xdotool type --delay 30 "$PASSWORD"
  x xdotool key Return
  confirm_dialog "$panel" "message after protect" "$1-protected"
  wait_gone "$PROGRAM" || fail "the window stayed after the message"
}

# Unlock in the compact panel: password (`$2`, else the first), Enter, Enter on
# the success dialog.
unlock_by_keyboard() {
  local panel
  panel=$(first_window) || { fail "the unlock panel has no keyboard focus"; return; }
  shot "$1-unlock-panel"
  x xdotool type --delay 30 "${2:-$PASSWORD}"
  x xdotool key Return
  confirm_dialog "$panel" "success dialog after unlock" "$1-unlocked"
  wait_gone "$PROGRAM" || fail "the window stayed after the success dialog"
}

# A new password from the unlock panel: Tab past the buttons to the link, Space,
# the current password, the new one twice, Enter, Enter on the message, and
# Cancel on the panel, which stays until then.
change_password_by_keyboard() {
  local panel dialog
  panel=$(first_window) || { fail "the unlock panel has no keyboard focus"; return; }
  x xdotool key Tab Tab Tab space
  dialog=$(wait_focus "$WINDOWS" "$panel") || { fail "no password dialog after the link"; return; }
  shot "$1-change-password"
  type_password_change "$PASSWORD" "$NEW_PASSWORD"
  confirm_dialog "$dialog" "message after the change" "$1-password-changed"
  # Back on the panel, whose link kept the focus: Shift+Tab to Cancel, Space.
  # Under Wine the panel does not get the focus back by itself once the dialog
  # (which has no owner window) is gone: it is activated here, as a click would.
  sleep 1
  x xdotool windowactivate --sync "$panel"
  x xdotool key shift+Tab space
  wait_gone "$PROGRAM" || { fail "the unlock panel stayed after its Cancel"; kill "$PROGRAM"; }
}

x_start
mkdir -p "$DRIVE" "$SHOTS"
# The drive: a file system of its own where possible, so that the Linux window sees
# a drive root there too, and the same folder is E: under Wine.
if [ "$(id -u)" -eq 0 ] && truncate -s 256M "$WORK/drive.img" &&
   mkfs.ext4 -q "$WORK/drive.img" && mount -o loop "$WORK/drive.img" "$DRIVE"; then
  MOUNTED=1
  rm -rf "$DRIVE/lost+found"
else
  skip_part "[cross-system]: mounting a shared drive needs root; the Windows window runs alone"
fi
wine_prefix "$WORK/prefix" "e=$DRIVE" || skip "Wine cannot start here"

# The suites run from a copy of the program folder, whose qt.conf names the Qt
# translations they load, with Strongroom.exe beside them for the second start.
echo "== The window's test suites under Wine"
cp -a "$BUNDLE" "$WORK/program"
for suite in gui_tests fullwindow_tests; do
  cp "$WINBIN/$suite.exe" "$WORK/program/"
  x timeout 600 wine "$WORK/program/$suite.exe" -o "$(winpath "$SHOTS/$suite.txt"),txt" \
    >/dev/null 2>&1 || { fail "$suite under Wine"; grep -E "^FAIL|location" "$SHOTS/$suite.txt"; }
  grep -h "^Totals" "$SHOTS/$suite.txt"
done

fill "$DRIVE"
before=$(manifest "$DRIVE")
cp -a "$BUNDLE" "$DRIVE/KestrelVaultExt"

echo "== Strongroom.exe from E:\\KestrelVaultExt protects E: and unlocks it"
start_windows
if panel=$(first_window); then
  x import -window "$panel" "$SHOTS/protect-panel-window.png"
  size=$(x xdotool getwindowgeometry "$panel" | sed -n 's/.*Geometry: //p')
  [ "$size" = "600x350" ] || fail "the protect panel is $size, not 600x350"
fi
protect_by_keyboard windows
[ -e "$DRIVE/docs" ] && fail "protect by keyboard left the drive's content in view"
start_windows
unlock_by_keyboard windows
[ "$(manifest "$DRIVE")" = "$before" ] || fail "the drive's content is not back after the Windows window"

echo "== The full window locks and unlocks an item through its lock page"
start_windows --full
if full=$(first_window); then
  shot full-window
  x import -window "$full" "$SHOTS/full-window-alone.png"
  # The lock page's first button, "Lock file/folder...", below the title bar.
  x xdotool mousemove --window "$full" 300 85 click 1
  browser=$(wait_focus "$WINDOWS" "$full") || fail "no file browser after the lock button"
  shot full-browse
  x xdotool type --delay 30 'E:\notes.txt'
  x xdotool key Return
  dialog=$(wait_focus "$WINDOWS" "$browser") || fail "no password dialog for the lock"
  x xdotool type --delay 30 "$PASSWORD"
  x xdotool key Tab
  x xdotool type --delay 30 "$PASSWORD"
  x xdotool key Return
  confirm_dialog "$dialog" "message after the lock" full-locked
  sleep 1
  [ -e "$DRIVE/notes.txt" ] && fail "the lock page left notes.txt in place"
  [ -e "$DRIVE/notes.txt.kvlt" ] || fail "the lock page left no marker for notes.txt"
  # The next button, "Unlock file/folder...", by keyboard: the lock button kept the focus.
  wait_focus "$WINDOWS" >/dev/null
  x xdotool key Tab space
  browser=$(wait_focus "$WINDOWS" "$full") || fail "no file browser after the unlock button"
  x xdotool type --delay 30 'E:\notes.txt.kvlt'
  x xdotool key Return
  dialog=$(wait_focus "$WINDOWS" "$browser") || fail "no password dialog for the unlock"
  x xdotool type --delay 30 "$PASSWORD"
  x xdotool key Return
  confirm_dialog "$dialog" "success dialog after the unlock" full-unlocked
  sleep 1
  [ -e "$DRIVE/notes.txt.kvlt" ] && fail "the marker stayed after the unlock"
  [ "$(manifest "$DRIVE")" = "$before" ] || fail "the lock page's unlock did not bring notes.txt back"

  # The navigation's second entry, "Protect USB drive", shows the drive page.
  x xdotool mousemove --window "$full" 130 290 click 1
  sleep 2
  shot full-drive-page
  # Minimised with its own button, the window comes back when the program is
  # started a second time, which ends at once.
  x xdotool mousemove --window "$full" 990 24 click 1
  sleep 1
  x xprop -id "$full" WM_STATE | grep -q 'state: Iconic' || fail "the minimise button did nothing"
  x timeout 30 wine 'E:\KestrelVaultExt\Strongroom.exe' >>"$WORK/window.log" 2>&1 ||
    fail "the second start did not end by itself"
  [ "$(wait_focus "$WINDOWS")" = "$full" ] || fail "the second start did not bring the window back"
  x xdotool key alt+F4
  wait_gone "$PROGRAM" || { fail "the full window stayed after Alt+F4"; kill "$PROGRAM"; }
else
  fail "the full window has no keyboard focus"
fi

[ $MOUNTED -eq 1 ] || { echo "$failures failures"; [ $failures -eq 0 ]; exit; }
echo "== Protected by the Linux window, unlocked by the Windows window, and back, with a new password"
start_linux
protect_by_keyboard linux
[ -e "$DRIVE/docs" ] && fail "the Linux window left the drive's content in view"
start_windows
unlock_by_keyboard windows-after-linux
[ "$(manifest "$DRIVE")" = "$before" ] || fail "Linux-to-Windows through the windows changed the content"
start_windows
protect_by_keyboard windows-for-linux
[ -e "$DRIVE/docs" ] && fail "the Windows window left the drive's content in view"
# A password changed by the Windows window opens the drive in the Linux window.
start_windows
change_password_by_keyboard windows
[ -e "$DRIVE/docs" ] && fail "changing the password brought the drive's content back"
start_linux
unlock_by_keyboard linux-after-windows "$NEW_PASSWORD"
[ "$(manifest "$DRIVE")" = "$before" ] || fail "Windows-to-Linux through the windows changed the content"

echo "screenshots: $SHOTS"
echo "$failures failures"
[ $failures -eq 0 ]
