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

echo "== Tests"
ctest --preset default

echo "== Every target under AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors"
cmake --preset debug >/dev/null
cmake --build --preset debug
build/debug/bin/core_tests --gtest_brief=1
# The window's and the tool's tests (the longer sweeps run once, above).
ctest --preset debug -R '^(gui_tests|fullwindow_tests|cli_filesystems|cli_soundness|cli_drives_json|digest_unfused)$'

echo "== Windows tests under Wine"
for run in "tests/integration/wine_windows.sh build/windows/bin build/default/bin" \
           "tests/integration/wine_window.sh build/default/bundle build/windows/bin"; do
  status=0
  bash $run || status=$?
  if [ $status -eq 77 ]; then echo "(skipped)"; elif [ $status -ne 0 ]; then exit $status; fi
done
