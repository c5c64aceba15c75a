#!/bin/bash
# Soak run under Wine: for N minutes (default 10) new pop-ups and ordinary windows appear in the
# stand-in shell every 100 ms while the real program watches it. Prints the program's figures as
# Windows reports them (at start, every minute, at the end: printed when the run ends) and, live,
# what Linux sees of the program's Wine process.
# Usage: bench/soak.sh [minutes] [silent]   ("silent": no sound after each close; default Beep)
# Needs the Windows build (cmake --build --preset mingw); VANTREL_BUILD_DIR names another build folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${VANTREL_BUILD_DIR:-$here/../build/mingw}
minutes=${1:-10}
probe=$build/bench/soak_probe.exe
if [ ! -f "$probe" ]; then
  echo "soak.sh: no $probe; build the Windows build first" >&2
  exit 2
fi

# The program inherits this through Wine, so its Unix process can be told from other runs.
export VANTREL_SOAK_TAG=soak-$$-$RANDOM
export VANTREL_TIMEOUT=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 + 600 }')

program_pid() {
  local p
  for p in /proc/[0-9]*; do
    grep -qaz "^VANTREL_SOAK_TAG=$VANTREL_SOAK_TAG\$" "$p/environ" 2>/dev/null || continue
    tr '\0' ' ' <"$p/cmdline" 2>/dev/null | grep -qi 'vantrel\.exe' && { echo "${p#/proc/}"; return; }
  done
}
# One line of figures; fails once the process is on its way out.
linux_sample() {
  local pid=$1 when=$2 field value
  local -A f=()
  while read -r field value _; do
    [ -n "$field" ] && f[${field%:}]=$value
  done <"/proc/$pid/status" 2>/dev/null
  [ -n "${f[VmRSS]:-}" ] || return 1
  printf '%-6s %8s %6s %8s %9s %9s %10s\n' "$when" "$(date +%H:%M:%S)" \
    "$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)" "${f[Threads]:-?}" "${f[VmRSS]:-?}" \
    "${f[VmHWM]:-?}" "${f[RssAnon]:-?}"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$here/../tests/wine/wine-run.sh" "$probe" "$minutes" ${2:+"$2"} &
run=$!

echo "Linux side of the program's Wine process (sizes in kB):"
printf '%-6s %8s %6s %8s %9s %9s %10s\n' when time fds threads VmRSS VmHWM RssAnon
pid=
for _ in $(seq 1 600); do
  pid=$(program_pid)
  [ -n "$pid" ] && break
  kill -0 $run 2>/dev/null || break
  sleep 0.5
done
alive() { kill -0 $run 2>/dev/null && [ -d "/proc/$pid" ]; }
if [ -n "$pid" ]; then
  sleep 2
  linux_sample "$pid" start
  last=
  seconds=0
  while sleep 1 && alive; do
    seconds=$((seconds + 1))
    sample=$(linux_sample "$pid" end) || continue
    last=$sample
    [ $((seconds % 60)) -eq 0 ] && echo "${last/#end/   }"
  done
  echo "$last"
else
  echo "(the program's process was not found)"
fi
wait $run
rc=$?
echo "soak run exit code: $rc"
exit $rc
