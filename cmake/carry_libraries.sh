#!/usr/bin/env bash
# Makes the Linux program folder self-contained: strips the programs (their debug
# information goes to DEBUG_FOLDER, linked by name, and is not shipped), and carries
# the Qt plug-ins the window uses, every library they and the programs load beyond
# what every Linux desktop has, Qt's translations, the Carlito font and the glyphs
# of the Chinese and Japanese texts (from WenQuanYi Micro Hei). Everything
# carried is found through $ORIGIN run paths and qt.conf, so nothing on the host is
# searched first.
#   carry_libraries.sh FOLDER DEBUG_FOLDER
set -euo pipefail

out=${1:?usage: carry_libraries.sh FOLDER DEBUG_FOLDER}
debug=${2:?usage: carry_libraries.sh FOLDER DEBUG_FOLDER}
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
qt_translations=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null || echo /usr/share/qt6/translations)
carlito=/usr/share/fonts/truetype/crosextra # Carlito, under the SIL Open Font License
# WenQuanYi Micro Hei, under the Apache License 2.0 (or the GPL with a font exception)
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

# The plug-ins the window loads: the X11, Wayland and offscreen platforms with what
# they load in turn, the ICO reader for the window icon, compose-key input. No
# platform theme: the only one Debian builds would carry GTK 3.
plugins=(
  platforms/libqxcb.so platforms/libqwayland-generic.so platforms/libqwayland-egl.so
  platforms/libqoffscreen.so
  xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
  wayland-shell-integration/libxdg-shell.so wayland-shell-integration/libwl-shell-plugin.so
  wayland-decoration-client/libbradient.so
  wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
  imageformats/libqico.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so
)

# What every desktop has: glibc, the C++ runtime, OpenGL/EGL with the drivers
# behind them, the X11 and xcb core, fontconfig and freetype, D-Bus and udev, and
# every library those load in turn (Wayland's client library, libffi, libzstd...).
# Carrying an older copy of one of them would shadow the host's own newer one,
# which its drivers need: Debian 13's EGL driver fails with Debian 12's Wayland.
host_anchors=(libGL.so.1 libEGL.so.1 libGLX_mesa.so.0 libEGL_mesa.so.0 libX11.so.6 libX11-xcb.so.1
              libxcb.so.1 libfontconfig.so.1 libfreetype.so.6 libdbus-1.so.3 libudev.so.1)
host_set=" "
for anchor in "${host_anchors[@]}"; do
  path=$(ldconfig -p | awk -v name="$anchor" '$1 == name && /x86-64/ && !found {print $NF; found = 1}')
  [ -n "$path" ] || { echo "the build machine lacks $anchor" >&2; exit 1; }
  host_set+="$anchor $(ldd "$path" | awk '$2 == "=>" {printf "%s ", $1}')"
done
host_library() {
  case $1 in
    linux-vdso.so.* | ld-linux-*.so.* | libc.so.* | libm.so.* | libpthread.so.* | libdl.so.* | \
      librt.so.* | libresolv.so.* | libutil.so.* | libstdc++.so.* | libgcc_s.so.*)
      return 0 ;;
  esac
  [[ $host_set == *" $1 "* ]]
}

programs=()
for name in Strongroom strongroom-cli; do
  [ -e "$out/$name" ] && programs+=("$out/$name")
done
# PREFIX PROGRAM: strips PROGRAM with PREFIX's tools, its debug information kept apart.
strip_keeping_debug() {
  local tools=$1 program=$2 kept
  kept=$debug/$(basename "$program").debug
  "${tools}objcopy" --only-keep-debug "$program" "$kept"
  "${tools}strip" --strip-unneeded "$program"
  (cd "$debug" && "${tools}objcopy" --add-gnu-debuglink="$(basename "$kept")" "$program")
}
mkdir -p "$debug"
for program in "${programs[@]}"; do strip_keeping_debug "" "$program"; done
for program in "$out/strongroom-cli.exe" "$out/Strongroom.exe"; do
  if [ -e "$program" ]; then strip_keeping_debug x86_64-w64-mingw32- "$program"; fi
done

mkdir -p "$out/lib" "$out/fonts"
carried=()
if [ -e "$out/Strongroom" ]; then
  for plugin in "${plugins[@]}"; do
    [ -e "$qt_plugins/$plugin" ] || { echo "missing Qt plug-in: $qt_plugins/$plugin" >&2; exit 1; }
    mkdir -p "$out/plugins/$(dirname "$plugin")"
    install -m 644 "$qt_plugins/$plugin" "$out/plugins/$plugin"
    carried+=("$out/plugins/$plugin")
  done
  printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' > "$out/qt.conf"
  # Qt's own texts (file dialogs, standard buttons) in the program's languages.
  mkdir -p "$out/translations"
  for name in de fr it ja nl pt_BR es tr zh_CN zh_TW; do
    install -m 644 "$qt_translations/qtbase_$name.qm" "$out/translations/"
  done
fi

# Every library the programs and plug-ins load, with what those load in turn.
ldd "${programs[@]}" "${carried[@]}" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}' | sort -u |
  while read -r soname path; do
    host_library "$soname" && continue
    [ -e "$out/lib/$soname" ] || install -m 644 "$(realpath "$path")" "$out/lib/$soname"
  done
missing=$(ldd "${programs[@]}" "${carried[@]}" | grep 'not found' || true)
[ -z "$missing" ] || { echo "libraries not found: $missing" >&2; exit 1; }

# RPATH rather than RUNPATH: it comes before LD_LIBRARY_PATH, so a host setting
# cannot put another Qt under the programs.
for library in "$out"/lib/*.so*; do
  strip --strip-unneeded "$library"
  patchelf --force-rpath --set-rpath '$ORIGIN' "$library"
done
for program in "${programs[@]}"; do
  patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$program"
done
for plugin in "${carried[@]}"; do
  patchelf --force-rpath --set-rpath '$ORIGIN/../../lib' "$plugin"
done
install -m 644 "$carlito"/Carlito-*.ttf "$out/fonts/"
install -m 644 /usr/share/doc/fonts-crosextra-carlito/copyright "$out/fonts/Carlito-LICENSE.txt"
# Debian's own Python, which has fontTools (a Python of its own may come first).
/usr/bin/python3 "$(dirname "$0")/cjk_font.py" "$out/Languages" "$cjk" \
  "$out/fonts/WenQuanYiMicroHei-subset.ttf"
install -m 644 /usr/share/doc/fonts-wqy-microhei/copyright "$out/fonts/WenQuanYiMicroHei-LICENSE.txt"
rmdir "$out/lib" 2>/dev/null || true
