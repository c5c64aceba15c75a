#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the native logic tests, then the
# Windows build's tests under Wine. The test presets carry the job count and the timeout, so a plain
# `ctest --preset native|mingw` runs the same. The job count is fixed there, so it is one that fits
# both this 8-core machine and a 2-core one: a Wine test mostly waits for Wine to start and end, and
# 8 at once pass on 2 cores too.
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
