#!/usr/bin/env bash
# Installs what the tests need, builds Qt for Windows once (cached outside the
# repository), cross-compiles the Windows programs and their tests, builds, and
# runs every test suite: CTest for the Linux build, the sanitizer build, then the
# Windows build under Wine (skipped where Wine cannot start, a failure under CI=true).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== Qt for Windows (built once, the longest step, then cached)"
bash scripts/build-qt-windows.sh

echo "== Windows cross-build (the window, the command-line tool and their tests)"
cmake --preset windows >/dev/null
cmake --build --preset windows

echo "== Linux build"
cmake --preset default >/dev/null
cmake --build --preset default

# A suite that cannot run fails under CI=true; what CTest or GoogleTest still
# reports as skipped fails the run here too.
no_skips() {
  if [ "${CI:-}" = true ] && grep -E '\(Skipped\)|Not Run|\[  SKIPPED \]' "$1"; then
    echo "FAIL (CI=true, nothing may be skipped): see above" >&2
    exit 1
  fi
}

echo "== Tests"
ctest --preset default --no-tests=error 2>&1 | tee build/ctest-default.log
no_skips build/ctest-default.log

echo "== Every target under AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors"
cmake --preset debug >/dev/null
cmake --build --preset debug
# The cross-system check needs a drive the other system wrote: the Wine test runs it.
build/debug/bin/core_tests --gtest_brief=1 --gtest_filter='-CrossSystem.*' 2>&1 |
  tee build/core-tests-debug.log
no_skips build/core-tests-debug.log
# The window's and the tool's tests (the longer sweeps run once, above), each of them.
suites='^(gui_tests|fullwindow_tests|cli_filesystems|cli_soundness|cli_drives_json|digest_unfused)$'
[ "$(ctest --preset debug -N -R "$suites" | grep -c 'Test *#')" -eq 6 ] ||
  { echo "FAIL: the sanitizer run lacks one of its six suites" >&2; exit 1; }
ctest --preset debug -R "$suites" 2>&1 | tee build/ctest-debug.log
no_skips build/ctest-debug.log

echo "== Windows tests under Wine"
for run in "tests/integration/wine_windows.sh build/windows/bin build/default/bin" \
           "tests/integration/wine_window.sh build/default/bundle build/windows/bin"; do
  status=0
  bash $run || status=$?
  if [ $status -eq 77 ] && [ "${CI:-}" != true ]; then echo "(skipped)";
  elif [ $status -ne 0 ]; then exit $status; fi
done
