#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the native logic tests, then the
# Windows build's tests under Wine. The test presets carry the job count and the timeout, so a plain
# `ctest --preset native|mingw` runs the same. The job count is fixed there, so it is one that fits
# both a 2-core machine and a shared 8-core one: a Wine test spends most of its few seconds waiting
# for Wine to start and end, so 4 at once keep 2 cores busy without crowding out the windows under
# test, and leave room for others on 8.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake --preset native
cmake --build --preset native -j"$jobs"
ctest --preset native
cmake --preset mingw
cmake --build --preset mingw -j"$jobs"
ctest --preset mingw
