#!/usr/bin/env bash
# Drives the window on a real X display with a window manager, by keyboard alone,
# as a person would: on a demo drive, type the password, Tab, the password again,
# Enter, and Enter on the message; start again, Tab to the unlock panel's
# password link, Space, type the current password and the new one twice, Enter,
# and Enter on the message, Shift+Tab to Cancel and Space; start again, type the
# new password, Enter, and Enter
# on the success dialog. Every file must be back.
#   window_keyboard.sh BUNDLE [SCREENSHOT_FOLDER]
# Exit 77 (skipped) where Xvfb, openbox or xdotool is missing; under CI=true it fails.
set -uo pipefail

BUNDLE=$(realpath "${1:?usage: window_keyboard.sh BUNDLE [SCREENSHOT_FOLDER]}")
SHOTS=$(realpath -m "${2:-$BUNDLE/../keyboard-screenshots}")
# shellcheck source=../skip.sh
source "$(dirname "$0")/../skip.sh"
# shellcheck source=x_display.sh
source "$(dirname "$0")/x_display.sh"
missing=$(x_tools_missing) && skip "$missing is not installed"

WORK=$(mktemp -d /tmp/strongroom-keyboard.XXXXXX)
DRIVE=$WORK/drive
# ASCII only: xdotool types other characters by remapping a key each time, which
# can lose one on a loaded machine (the window's own tests type non-ASCII ones).
PASSWORD="Strong-Pass-42"
NEW_PASSWORD="Other-Pass-17"
failures=0
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; x_stop; rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
content() { (cd "$DRIVE" && find . -path ./KestrelVaultExt -prune -o -type f -print0 | sort -z |
             xargs -0 sha256sum); }
program_windows() { x xdotool search --onlyvisible --pid "$PROGRAM" 2>/dev/null; }

start_program() {
  (cd "$DRIVE/KestrelVaultExt" &&
     exec env DISPLAY="$DISPLAY_NUMBER" XDG_DATA_HOME="$WORK/appdata" ./Strongroom \
       >>"$WORK/window.log" 2>&1) &
  PROGRAM=$!
  pids+=("$PROGRAM")
}

# The dialog that opened over panel `$1` after Enter (`$3`, kept as screenshot `$2`)
# is confirmed with Enter, after which the program ends.
answer_with_enter() {
  wait_focus program_windows "$1" >/dev/null || fail "no $3 after Enter"
  x import -window root "$SHOTS/$2.png"
  x xdotool key Return
  wait_gone "$PROGRAM" || fail "the window stayed after the $3 was confirmed with Enter"
}

x_start

mkdir -p "$DRIVE/Photos" "$DRIVE/Documents" "$SHOTS"
head -c 1048576 /dev/urandom > "$DRIVE/Photos/picture.raw"
printf 'list\n' > "$DRIVE/Documents/list.txt"
printf 'top\n' > "$DRIVE/readme-first.txt"
before=$(content)
cp -a "$BUNDLE" "$DRIVE/KestrelVaultExt"

# Protect: the first field has the focus without a click.
start_program
panel=$(wait_focus program_windows) || { fail "the protect panel has no keyboard focus"; cat "$WORK/window.log"; exit 1; }
x import -window root "$SHOTS/protect-panel-focused.png"
x xdotool type --delay 30 "$PASSWORD"
x xdotool key Tab
x xdotool type --delay 30 "$PASSWORD"
x xdotool key Return
answer_with_enter "$panel" protect-done message
[ ! -e "$DRIVE/Photos" ] || fail "protect by keyboard left the drive's content in view"

# A new password: Tab past the buttons to the link, Space, the current password,
# the new one twice, Enter, and Enter on the message; the panel stays.
start_program
panel=$(wait_focus program_windows) || fail "the unlock panel has no keyboard focus"
x xdotool key Tab Tab Tab space
dialog=$(wait_focus program_windows "$panel") || fail "no password dialog after the link"
x import -window root "$SHOTS/change-password-dialog.png"
type_password_change "$PASSWORD" "$NEW_PASSWORD"
wait_focus program_windows "$dialog" >/dev/null || fail "no message after the change"
x import -window root "$SHOTS/password-changed.png"
x xdotool key Return
# Back on the panel, whose link kept the focus: Shift+Tab to Cancel, Space.
sleep 1
[ "$(wait_focus program_windows "$dialog")" = "$panel" ] || fail "the panel did not get the focus back"
x xdotool key shift+Tab space
wait_gone "$PROGRAM" || { kill "$PROGRAM"; fail "the unlock panel stayed after its Cancel"; }
[ ! -e "$DRIVE/Photos" ] || fail "changing the password brought the drive's content back"

# Unlock: the new password, Enter, and Enter on the success dialog.
start_program
panel=$(wait_focus program_windows) || fail "the unlock panel has no keyboard focus"
x xdotool type --delay 30 "$NEW_PASSWORD"
x xdotool key Return
answer_with_enter "$panel" unlock-success "success dialog"
[ "$(content)" = "$before" ] || fail "the drive's content is not back as it was"
echo "screenshots: $SHOTS"
echo "$failures failures"
[ $failures -eq 0 ]
