#!/usr/bin/env bash
# Builds a static Qt 6 for Windows x86-64 from Debian's own qt6-base source with
# MinGW-w64, once: the result is kept in a cache folder keyed by the Qt version and
# the configure options, and `current` beside it names the one the windows preset
# uses (cmake/mingw-w64.cmake). Run again, it only re-points `current`.
# The build is the longest step of the test command; its duration and the
# machine's cores are kept in the prefix (build-info.txt) and printed. Needs root for apt-get
# (or the packages present).
#   build-qt-windows.sh          prints the prefix it made or found
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -eq 0 ]; then
  cache=/var/cache/strongroom-qt-windows
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/strongroom-qt-windows
fi

# Only what the window and its tests use; Qt's bundled third-party libraries, so
# the program needs no DLL beside it. -no-direct2d would break the Windows platform
# plug-in in 6.4.2, and Debian's source drops wintab.h (hence no tablet events).
options=(-release -static -static-runtime -nomake tests -nomake examples
  -no-opengl -no-dbus -no-icu -no-openssl -no-pkg-config
  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz -qt-doubleconversion
  -no-feature-sql -no-feature-printsupport -no-feature-xml -no-feature-concurrent
  -no-feature-zstd -no-feature-brotli -no-feature-tabletevent -no-feature-vulkan)

version=$(dpkg-query -W -f '${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "qt6-base-dev is not installed: the host Qt is needed for its tools" >&2
  exit 1
fi
upstream=${version%%+*}
key=$(printf '%s\n' "$version" "${options[@]}" | sha256sum | cut -c1-12)
prefix=$cache/qt-$upstream-$key
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  ln -sfn "$prefix" "$cache/current"
  if [ -f "$prefix/build-info.txt" ]; then cat "$prefix/build-info.txt" >&2; fi
  echo "$prefix"
  exit 0
fi
started=$SECONDS

if ! command -v dpkg-source >/dev/null || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  apt-get install -y dpkg-dev g++-mingw-w64-x86-64-posix >&2
fi

work=$cache/work-$key
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Debian's source package for the version the host Qt has: a deb-src entry with the
# machine's own mirror and suites.
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $version\$"; then
  main=$(grep -l '^Types: deb$' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 || true)
  if [ -n "$main" ]; then
    sed -n '1,/^$/p' "$main" | sed 's/^Types: deb$/Types: deb-src/' \
      >/etc/apt/sources.list.d/strongroom-qt-source.sources
  else
    grep '^deb ' /etc/apt/sources.list | head -1 | sed 's/^deb /deb-src /' \
      >/etc/apt/sources.list.d/strongroom-qt-source.list
  fi
  apt-get update >&2
fi
(cd "$work" && apt-get source --download-only "qt6-base=$version" >&2)
dpkg-source -x "$work"/qt6-base_*.dsc "$work/src" >&2

mkdir -p "$work/build"
(
  cd "$work/build"
  "$work/src/configure" -prefix "$prefix" "${options[@]}" -qt-host-path /usr -- \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-compilers.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >&2
  cmake --build . --parallel "$(nproc)" >&2
  cmake --install . >&2
)
echo "Qt $version for Windows built in $((SECONDS - started)) s on $(nproc) cores" \
  "($(date -u '+%Y-%m-%d'))" | tee "$prefix/build-info.txt" >&2
ln -sfn "$prefix" "$cache/current"
echo "$prefix"
