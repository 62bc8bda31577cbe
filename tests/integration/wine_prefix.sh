# A fresh Wine prefix with drive letters declared removable, as USB sticks are on
# Windows. Sourced by the Wine scripts.
#   wine_prefix FOLDER [LETTER=UNIX_FOLDER...]
# makes the prefix in FOLDER (exported as WINEPREFIX), maps each letter ("e") to
# its folder as a removable drive, and keeps one Wine server running for the runs
# that follow. Returns 1 where Wine cannot start.

# A Linux path as Wine's Z: drive names it.
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

wine_prefix() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  shift
  # The first start of Wine creates the prefix.
  timeout 300 wineboot -i >/dev/null 2>&1 || return 1
  local mapping letter reg=$WINEPREFIX/drives.reg
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]\n' >"$reg"
  for mapping in "$@"; do
    letter=${mapping%%=*}
    ln -sfn "${mapping#*=}" "$WINEPREFIX/dosdevices/$letter:"
    printf '"%s:"="floppy"\n' "$letter" >>"$reg"
  done
  timeout 300 wine regedit /S "$(winpath "$reg")" || return 1
  # A window's default font is a serif without Wine's own Tahoma.
  cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
  wineserver -k     # the drive configuration is read when Wine starts
  wineserver -p 600 # one server for all the runs that follow
}
