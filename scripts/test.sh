#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the native logic tests, then the
# Windows build's tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake --preset native
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"
cmake --preset mingw
cmake --build --preset mingw -j"$jobs"
ctest --preset mingw -j"$jobs" --timeout 600
