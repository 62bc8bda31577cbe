#!/usr/bin/env bash
# Prints the program folder's size by part, as it lands on a drive.
#   folder_sizes.sh FOLDER
set -euo pipefail
out=${1:?usage: folder_sizes.sh FOLDER}

size() { du -cb "$@" 2>/dev/null | tail -1 | cut -f1; }
line() { awk -v what="$1" -v bytes="$2" 'BEGIN { printf "  %-36s %6.1f MB\n", what, bytes / 1e6 }'; }

shopt -s nullglob
echo "Program folder $out (what each protected drive carries), by part:"
line "window (Strongroom)" "$(size "$out/Strongroom")"
line "Linux tool (strongroom-cli)" "$(size "$out/strongroom-cli")"
line "Windows window (Strongroom.exe)" "$(size "$out/Strongroom.exe")"
line "Windows tool (strongroom-cli.exe)" "$(size "$out/strongroom-cli.exe")"
line "Qt libraries" "$(size "$out"/lib/libQt6*)"
line "ICU" "$(size "$out"/lib/libicu*)"
others=()
for library in "$out"/lib/*; do
  case ${library##*/} in libQt6* | libicu*) ;; *) others+=("$library") ;; esac
done
line "other libraries (${#others[@]})" "$(size "${others[@]}" /dev/null)"
line "Qt plug-ins" "$(size "$out/plugins")"
line "fonts (Carlito, the CJK glyphs)" "$(size "$out/fonts")"
line "languages, help, icons, settings" "$(size "$out/Languages" "$out/translations" "$out/help" "$out"/*.ini "$out"/*.txt "$out"/Lock.*)"
line "total" "$(size "$out")"
