# Driving a program's windows on a private X display with a window manager, as a
# person would with keyboard and mouse. Sourced by the window scripts.
#   x_start                 Xvfb and openbox on a free display (pids in x_pids)
#   x CMD...                runs CMD on that display
#   wait_focus LIST [NOT]   waits up to 10 s until a window that the function LIST
#                           prints (one id a line) other than NOT has the keyboard
#                           focus, and prints its id
#   wait_gone PID           waits up to 10 s for process PID to end
# Needs Xvfb, openbox, xdotool, xprop and ImageMagick's import (x_tools_missing names the
# first one missing).

x_pids=()
x_tools_missing() {
  local tool
  for tool in Xvfb openbox xdotool import xprop; do
    command -v "$tool" >/dev/null || { echo "$tool"; return 0; }
  done
  return 1
}

x() { DISPLAY=$DISPLAY_NUMBER "$@"; }

x_start() {
  DISPLAY_NUMBER=:$((200 + RANDOM % 100))
  Xvfb "$DISPLAY_NUMBER" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  x_pids+=($!)
  local i
  for i in $(seq 1 50); do
    x xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  # Without a window manager nothing gets the keyboard focus.
  x openbox >/dev/null 2>&1 &
  x_pids+=($!)
  sleep 1
}

x_stop() {
  [ ${#x_pids[@]} -gt 0 ] && kill "${x_pids[@]}" 2>/dev/null
  x_pids=()
}

wait_focus() {
  local list=$1 not=${2:-} i id
  for i in $(seq 1 100); do
    id=$(x xdotool getwindowfocus 2>/dev/null) && [ "$id" != "$not" ] &&
      "$list" | grep -qx "$id" && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

wait_gone() {
  local i
  for i in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# In the focused dialog that changes a password: the current password `$1`, Tab,
# the new one `$2` twice, and Enter.
type_password_change() {
  x xdotool type --delay 30 "$1"
  x xdotool key Tab
  x xdotool type --delay 30 "$2"
  x xdotool key Tab
  x xdotool type --delay 30 "$2"
  x xdotool key Return
}
