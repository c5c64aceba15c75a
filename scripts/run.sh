#!/usr/bin/env bash
# Installs what is missing, builds vantrel.exe and starts it under Wine.
# With DISPLAY set it runs on that display in a lasting Wine prefix (~/.vantrel-wine), so the
# agreement and the approved sites are kept between runs. Without a display it starts a virtual
# one, waits for the main window, writes a screenshot of it to the file named by $1 (default
# ./vantrel-main-window.png) and ends the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
# The mingw preset's build, as scripts/test.sh makes it; only the program itself is built here.
(cd "$root" && cmake --preset mingw > /dev/null &&
  cmake --build --preset mingw --target vantrel -j"$(nproc)")
exe="$root/build/mingw/dist/vantrel.exe"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ -n "${DISPLAY:-}" ]; then
  export WINEPREFIX="${WINEPREFIX:-$HOME/.vantrel-wine}"
  [ -d "$WINEPREFIX" ] || wineboot -i > /dev/null 2>&1
  exec wine "$exe"
fi

shot=$(realpath -m "${1:-vantrel-main-window.png}")
work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
cleanup() {
  wineserver -k > /dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

wineboot -i > /dev/null 2>&1
# This throwaway prefix records the agreement as accepted, so the picture shows the main window.
wine reg add 'HKCU\Software\Vantrel\Eula' /v Eula /t REG_SZ /d '^' /f > /dev/null 2>&1
wine "$exe" > "$work/vantrel.log" 2>&1 &

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Vantrel$' 2> /dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "The main window did not appear." >&2
  exit 1
fi
sleep 1  # let the window finish painting
import -display "$DISPLAY" -window "$window" "$shot"
echo "Screenshot of the main window: $shot"
