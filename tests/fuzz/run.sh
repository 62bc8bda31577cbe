#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side: 20 seconds
# each by default, 10 million executions each with --long. Prints, per target, what
# libFuzzer itself reported: executions and their rate, the crashes and leaks it
# found (the inputs it saved for them, counted) and the corpus size; --report FILE
# also writes them as a Markdown table with the commit. Exit 77 without clang
# (under CI=true a failure).
#   run.sh BUILD_DIR [--long] [--report FILE]
set -euo pipefail
BUILD=${1:?usage: run.sh BUILD_DIR [--long] [--report FILE]}
shift
long=0
report=
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=1 ;;
    --report) report=$2; shift ;;
    *) echo "usage: run.sh BUILD_DIR [--long] [--report FILE]" >&2; exit 2 ;;
  esac
  shift
done
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../skip.sh
source "$here/../skip.sh"
command -v clang++ >/dev/null || skip "clang++ is not installed"
# The commit is taken before the build, so commits made during a long run do not
# claim its figures.
commit=$(git -C "$here" rev-parse --short HEAD)
[ -z "$(git -C "$here" status --porcelain -- "$here/../..")" ] || commit="$commit with uncommitted changes"
cmake -S "$here" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j1 >"$BUILD/build.log" || { tail -40 "$BUILD/build.log"; exit 1; }
limit=(-max_total_time=20)
[ $long -eq 1 ] && limit=(-runs=10000000)

# NAME LOG: a figure of libFuzzer's final statistics.
stat() { sed -n "s/^stat::$1: *\([0-9]*\).*/\1/p" "$2" | tail -1; }

# TARGET: runs one fuzzer and leaves its summary line, its table row and whether
# it failed in $BUILD/result-TARGET.
run_target() {
  local target=$1 corpus=$BUILD/corpus-$1 artifacts=$BUILD/artifacts-$1 log=$BUILD/fuzz_$1.log
  local status=0 runs rate crashes leaks corpus_size bad=0
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  "$BUILD/fuzz_$target" "${limit[@]}" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" 2>"$log" || status=$?
  runs=$(stat number_of_executed_units "$log")
  rate=$(stat average_exec_per_sec "$log")
  crashes=$(find "$artifacts" -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' | wc -l)
  leaks=$(find "$artifacts" -name 'leak-*' | wc -l)
  # libFuzzer's closing line: "#N DONE cov: ... corp: INPUTS/SIZE ...".
  corpus_size=$(sed -n 's/^#[0-9]*[[:space:]]*DONE .* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' "$log" | tail -1)
  if [ $status -ne 0 ] || [ "$crashes" -ne 0 ] || [ "$leaks" -ne 0 ] || [ -z "$runs" ] ||
     [ -z "$corpus_size" ]; then
    bad=1
  fi
  {
    echo "goal 7: fuzz_$target: ${runs:-no} executions at ${rate:-no} a second, $crashes crashes," \
         "$leaks leaks, corpus ${corpus_size:-not reported}"
    echo "| fuzz_$target | ${runs:-none reported} | ${rate:-none reported} | $crashes | $leaks | ${corpus_size:-none reported} |"
    echo "$bad"
  } >"$BUILD/result-$target"
}

# The targets run side by side, so a long run takes the time of the slowest one
# on a machine with cores to spare; each rate is then measured while sharing.
targets=(password_file record_lines ini_reader)
for target in "${targets[@]}"; do
  rm -f "$BUILD/result-$target"
  run_target "$target" &
done
wait
failed=0
rows=()
for target in "${targets[@]}"; do
  if [ ! -f "$BUILD/result-$target" ]; then
    echo "goal 7: fuzz_$target left no result"
    failed=1
    continue
  fi
  sed -n 1p "$BUILD/result-$target"
  rows+=("$(sed -n 2p "$BUILD/result-$target")")
  if [ "$(sed -n 3p "$BUILD/result-$target")" != 0 ]; then
    tail -40 "$BUILD/fuzz_$target.log"
    failed=1
  fi
done

if [ -n "$report" ]; then
  {
    echo "Written by \`tests/fuzz/run.sh$([ $long -eq 1 ] && echo " --long")\` on $(date -u '+%Y-%m-%d %H:%M UTC')," \
         "commit $commit; the executions, their rate and the corpus (inputs/size, kept" \
         "across runs) are libFuzzer's own final figures, the crashes and leaks are the" \
         "inputs it saved for them in this run."
    echo
    echo "| Target | Executions | Executions a second | Crashes | Leaks | Corpus (inputs/size) |"
    echo "|---|---|---|---|---|---|"
    printf '%s\n' "${rows[@]}"
  } >"$report"
fi
exit $failed
