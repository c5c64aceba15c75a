#!/bin/bash
# Runs one Windows program under Wine, as CTest's emulator for cross-built tests:
#   wine-run.sh prog.exe args...
# Each run gets a throwaway prefix (copied from a cached template), its own wineserver, its own
# Xvfb and its own sound file, and leaves nothing behind.
#
# Environment it reads:
#   VANTREL_WINE_CACHE   template prefix folder (default /tmp/vantrel-wine-template-<uid>)
#   VANTREL_SCREEN       Xvfb screen WxHxD (default 1280x1024x24)
#   VANTREL_USE_DISPLAY  1 = use the caller's DISPLAY instead of a private Xvfb
#   VANTREL_TIMEOUT      seconds before the program is killed (default 300); the run then exits 124
#   VANTREL_WINEDEBUG    WINEDEBUG for the program (default -all)
#   VANTREL_KEEP_RUN     1 = keep the run folder (prefix, home, sound file) and print where it is
# Environment the program sees (besides the caller's):
#   VANTREL_SOUND_OUT    Windows path of the raw file that the default ALSA device plays into
#   VANTREL_RUN_DIR      Windows path of the run folder (scratch space, removed after the run)
# Exit code: the program's; 124 after the timeout; 125 when the bench itself could not start.
# Keep a test's CTest TIMEOUT above VANTREL_TIMEOUT (or set both), so the run ends itself first.
# A run costs about 3 s on an idle 8-core machine, 4-7 s on a loaded one (copy 0.2 s, Wine's
# session start 2 s, ending the wineserver 0.8 s); the first run after Wine or this script changed
# builds the template first (about 15 s).
set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 program.exe [args...]" >&2
  exit 2
fi

wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver64
[ -x "$wine_loader" ] || wine_loader=$(command -v wine64 || command -v wine)
[ -x "$wine_server" ] || wine_server=$(command -v wineserver)

export WINELOADER=$wine_loader WINESERVER=$wine_server
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export USER=${USER:-$(id -un)}
unset WINEPREFIX

cache=${VANTREL_WINE_CACHE:-/tmp/vantrel-wine-template-$(id -u)}
timeout_s=${VANTREL_TIMEOUT:-300}
screen=${VANTREL_SCREEN:-1280x1024x24}

# Unix path -> Windows path through Wine's Z: drive (the Unix root).
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# The template is rebuilt when Wine (its version or its prefix recipe, wine.inf) or this script
# changes.
stamp="$("$wine_loader" --version 2>/dev/null) $(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)"
stamp+=" $(md5sum <"${BASH_SOURCE[0]}" | cut -d' ' -f1)"

building=
run=
xvfb_pid=
server_up=
program_pid=
watchdog_pid=
output_shown=

stop_server() {
  if [ -n "$server_up" ]; then
    # Wine's own -k ends every process of the prefix (-k9 would orphan them).
    WINEPREFIX=$run/prefix "$wine_server" -k >/dev/null 2>&1
    WINEPREFIX=$run/prefix "$wine_server" -w >/dev/null 2>&1
    server_up=
  fi
}
show_output() {
  [ -n "$output_shown" ] && return
  output_shown=1
  cat "$run/stdout" 2>/dev/null
  cat "$run/stderr" >&2 2>/dev/null
}
cleanup() {
  trap - EXIT INT TERM HUP
  if [ -n "$building" ]; then
    TMPDIR=$building.home WINEPREFIX=$building "$wine_server" -k >/dev/null 2>&1
    rm -rf "$building" "$building.home"
  fi
  [ -z "$run" ] && return
  [ -n "$watchdog_pid" ] && kill "$watchdog_pid" 2>/dev/null
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  stop_server
  show_output
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ "${VANTREL_KEEP_RUN:-0}" = 1 ]; then
    echo "wine-run.sh: run folder kept: $run" >&2
  else
    rm -rf "$run"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

make_template() {
  local dir=$1 home=$1.home rc
  mkdir -p "$home"
  # An empty HOME keeps the prefix's user folders real folders, not links into someone's home.
  (
    export WINEPREFIX=$dir HOME=$home TMPDIR=$home WINEDEBUG=-all
    # One template for every run, whatever language the run that happens to build it is set to.
    unset DISPLAY WAYLAND_DISPLAY LANG LANGUAGE LC_ALL LC_MESSAGES LC_CTYPE
    "$wine_loader" wineboot -i
    "$wine_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
    # A crash prints a backtrace and ends the program instead of waiting for a click on a dialog.
    "$wine_loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    "$wine_server" -w
  ) </dev/null >"$home/template.log" 2>&1 &
  wait $!
  rc=$?
  if [ $rc -ne 0 ] || ! grep -q '"Managed"="N"' "$dir/user.reg" 2>/dev/null; then
    echo "wine-run.sh: could not create the Wine template prefix in $dir (rc $rc):" >&2
    cat "$home/template.log" >&2
    rm -rf "$home"
    return 1
  fi
  rm -rf "$home"
  # Wine links Desktop, Documents and the like to HOME, which is gone: make them real folders.
  find "$dir/drive_c/users" -type l -lname "$home*" -exec sh -c 'rm "$1" && mkdir "$1"' _ {} \;
  # Runs share these files through hard links (see copy_prefix). Without write bits Wine shows them
  # read-only and refuses to delete or replace them; a test must not open one for writing.
  find "$dir/drive_c/windows/system32" "$dir/drive_c/windows/winsxs" -type f -exec chmod a-w {} + &&
    printf '%s\n' "$stamp" >"$dir/.vantrel-stamp"
}

# The prefix is about 700 MB, nearly all of it DLLs: those are hard-linked, and what a program may
# change (registry, user folders, win.ini) is copied.
copy_prefix() (
  dst=$2 copy=() link=()
  cd "$1" || exit 1
  shopt -s dotglob nullglob
  for e in * drive_c/* drive_c/windows/*; do
    case $e in
      drive_c | drive_c/windows) ;;
      drive_c/windows/system32 | drive_c/windows/winsxs) link+=("$e") ;;
      *) copy+=("$e") ;;
    esac
  done
  shopt -u dotglob nullglob
  mkdir -p "$dst" && cp -a --parents "${copy[@]}" "$dst" && cp -al --parents "${link[@]}" "$dst"
)

# Create the template once; parallel runs wait on the lock, then copy under a shared lock.
exec 9>>"$cache.lock"
flock -x 9
if [ "$(cat "$cache/.vantrel-stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$cache" "$cache.new" "$cache.new.home"
  building=$cache.new
  make_template "$building" || exit 125
  mv "$building" "$cache"
  building=
fi
flock -s 9

run=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-run.XXXXXX")
if [ "${VANTREL_USE_DISPLAY:-0}" != 1 ]; then
  # -displayfd picks a free display and writes its number once clients can connect;
  # the X server starts while the prefix is copied.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
    3>"$run/display" </dev/null >"$run/xvfb.log" 2>&1 &
  xvfb_pid=$!
fi

copy_prefix "$cache" "$run/prefix" || exit 125
flock -u 9
exec 9>&-

mkdir -p "$run/home"
cat >"$run/home/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$run/sound.raw"
  format "raw"
}
EOF

# Wine keeps its server's socket folder under TMPDIR: inside the run, it goes with the run.
mkdir -p "$run/tmp"
export WINEPREFIX=$run/prefix HOME=$run/home TMPDIR=$run/tmp
VANTREL_SOUND_OUT=$(winpath "$run/sound.raw")
VANTREL_RUN_DIR=$(winpath "$run")
export VANTREL_SOUND_OUT VANTREL_RUN_DIR
unset XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME PULSE_SERVER

# A persistent server keeps Wine's services up while the program starts and ends other programs.
# Wine's session start (services, devices: about 2 s) needs no display, so it overlaps Xvfb's start.
WINEDEBUG=-all "$wine_server" -p </dev/null >/dev/null 2>&1
server_up=1
(unset DISPLAY; WINEDEBUG=-all exec "$wine_loader" cmd /c exit) </dev/null >/dev/null 2>&1 &

if [ -n "$xvfb_pid" ]; then
  for _ in $(seq 1 400); do
    [ -s "$run/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.025
  done
  if [ ! -s "$run/display" ]; then
    echo "wine-run.sh: Xvfb did not start:" >&2
    cat "$run/xvfb.log" >&2
    exit 125
  fi
  export DISPLAY=":$(head -n1 "$run/display")"
  unset XAUTHORITY
fi

# CTest ends a test that runs past its TIMEOUT with SIGKILL, which no trap sees: a watchdog then
# ends what this run started.
(
  trap - EXIT INT TERM HUP
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  WINEPREFIX=$run/prefix "$wine_server" -k
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid"
  rm -rf "$run"
) </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

# Wine's helper processes inherit the program's output handles: files, never the caller's pipes.
# In the background, because bash runs a trap (CTest ending the run) only once `wait` returns.
WINEDEBUG=${VANTREL_WINEDEBUG:--all} timeout -k 10 "$timeout_s" \
  "$wine_loader" "$@" </dev/null >"$run/stdout" 2>"$run/stderr" &
program_pid=$!
wait "$program_pid"
rc=$?
program_pid=
[ $rc -eq 124 ] && echo "wine-run.sh: $1 timed out after ${timeout_s}s" >>"$run/stderr"

# The server goes first, so no Wine process still writes to the output files when they are shown.
stop_server
show_output
exit $rc
