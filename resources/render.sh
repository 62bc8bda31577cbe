#!/usr/bin/env bash
# Rebuilds resources/image/*.png and *.ico from the hand-written SVGs in resources/svg/.
# Needs rsvg-convert (Debian: librsvg2-bin) and ImageMagick (Debian: imagemagick).
# The outputs are committed, so the normal build does not run this. Safe to run again:
# the same SVGs always give byte-identical files.
set -euo pipefail
cd "$(dirname "$0")"

# name:size of every PNG (square, in pixels), or name:size:svg-name where they differ
pngs=(
  logo:32 window_icon:48:logo
  list:30 min:30 close:30
  lock:48 protect_usb:48 disguise:48 history:48
  unlock:24 refresh:24 non_disguise:24
  information:64 question:64 error:64
  lock_status:16 unlock_status:16 disguise_status:16 non_disguise_status:16
  disk:16 drive:16 dot:16
  help:16 language:16 support:16
  lock_marker:256
)
# multi-size ICOs, as output-name:svg-name. The marker padlock's source is lock_marker.svg, not
# Lock.svg: lock.svg and Lock.svg would be one file on Windows and macOS checkouts.
icos=(logo:logo Lock:lock_marker)
ico_sizes=(16 32 48 256)

command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
if command -v magick >/dev/null; then im=(magick); elif command -v convert >/dev/null; then im=(convert); else
  echo "ImageMagick missing (apt-get install imagemagick)" >&2; exit 1; fi

mkdir -p image
render() { # svg size out
  rsvg-convert --width "$2" --height "$2" --format png --output "$3" "$1"
}

for entry in "${pngs[@]}"; do
  IFS=: read -r name size src <<<"$entry"
  render "svg/${src:-$name}.svg" "$size" "image/$name.png"
  echo "image/$name.png (${size}x$size)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for entry in "${icos[@]}"; do
  name=${entry%%:*} src=${entry##*:}
  frames=()
  for size in "${ico_sizes[@]}"; do
    render "svg/$src.svg" "$size" "$tmp/$name-$size.png"
    frames+=("$tmp/$name-$size.png")
  done
  # strip dates and other metadata so reruns give the same bytes
  "${im[@]}" "${frames[@]}" -strip -define png:exclude-chunks=date,time "image/$name.ico"
  echo "image/$name.ico (${ico_sizes[*]})"
done
