#!/usr/bin/env bash
# The digest's arithmetic is never fused into multiply-adds, whatever the flags:
# compiles src/passwords/digest.cpp for a processor with FMA, with contraction asked
# for, by each compiler given (the GCC family that builds the program for Linux
# and Windows), and looks for fused instructions in the result.
#   digest_unfused.sh SOURCE_DIR COMPILER [COMPILER...]
set -uo pipefail
SRC=${1:?usage: digest_unfused.sh SOURCE_DIR COMPILER...}
shift
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
for compiler in "$@"; do
  if ! command -v "$compiler" >/dev/null; then
    echo "FAIL: $compiler is not installed"; failures=$((failures + 1)); continue
  fi
  objdump=objdump
  case $compiler in *mingw32*) objdump=${compiler%%-g++*}-objdump ;; esac
  if ! "$compiler" -std=gnu++20 -O2 -march=haswell -ffp-contract=fast -I"$SRC/src" \
       -c "$SRC/src/passwords/digest.cpp" -o "$WORK/digest.o"; then
    echo "FAIL: $compiler cannot compile the digest"; failures=$((failures + 1)); continue
  fi
  if ! "$objdump" -d "$WORK/digest.o" >"$WORK/digest.s"; then
    echo "FAIL: $objdump cannot read what $compiler made"; failures=$((failures + 1)); continue
  fi
  fused=$(grep -cE 'vfn?m(add|sub)' "$WORK/digest.s")
  echo "$compiler: $fused fused multiply-adds"
  [ "$fused" -eq 0 ] || failures=$((failures + 1))
done
[ $failures -eq 0 ]
