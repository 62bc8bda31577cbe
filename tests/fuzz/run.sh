#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each: 20 seconds each by
# default, 10 million executions each with --long. Exit 77 without clang (under
# CI=true a failure).
#   run.sh BUILD_DIR [--long]
set -euo pipefail
BUILD=${1:?usage: run.sh BUILD_DIR [--long]}
# shellcheck source=../skip.sh
source "$(dirname "$0")/../skip.sh"
command -v clang++ >/dev/null || skip "clang++ is not installed"
cmake -S "$(dirname "$0")" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j1 >"$BUILD/build.log" || { tail -40 "$BUILD/build.log"; exit 1; }
# The targets read their input from a scratch file: keep it in memory when possible.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
limit=(-max_total_time=20)
[ "${2:-}" = --long ] && limit=(-runs=10000000)
for target in password_file record_lines ini_reader; do
  corpus=$BUILD/corpus-$target
  mkdir -p "$corpus"
  "$BUILD/fuzz_$target" "${limit[@]}" -max_len=4096 -print_final_stats=1 "$corpus" \
    2>"$BUILD/fuzz_$target.log" || { tail -40 "$BUILD/fuzz_$target.log"; exit 1; }
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/fuzz_$target.log" | grep -o '[0-9]*$')
  echo "goal 7: fuzz_$target: $runs executions, 0 crashes, 0 leaks"
done
