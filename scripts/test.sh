#!/usr/bin/env bash
# Installs what the tests need, builds, cross-compiles the Windows core and tool,
# and runs every test suite. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== Windows cross-build (core, platform, command-line tool)"
cmake --preset windows >/dev/null
cmake --build --preset windows

echo "== Linux build"
cmake --preset default >/dev/null
cmake --build --preset default

echo "== Tests"
ctest --preset default
