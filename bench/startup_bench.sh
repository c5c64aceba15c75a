#!/bin/bash
# Start-up figures under Wine: time from process start to the main window being visible, and the
# program's peak working set, for a few starts in one fresh prefix (the first start is the cold one).
# Usage: bench/startup_bench.sh [runs, default 5]
# Needs the Windows build (cmake --build --preset mingw); VANTREL_BUILD_DIR names another build folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${VANTREL_BUILD_DIR:-$here/../build/mingw}
probe=$build/bench/startup_probe.exe
if [ ! -f "$probe" ]; then
  echo "startup_bench.sh: no $probe; build the Windows build first" >&2
  exit 2
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exec "$here/../tests/wine/wine-run.sh" "$probe" "${1:-5}"
