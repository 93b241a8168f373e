#!/usr/bin/env bash
# with_tracker.sh TRACKER_SIM WINE_RUN COMn [SIM_ARGS...] -- PROGRAM [ARGS...]
# Starts tracker-sim with its line linked as COMn of the Wine prefix, runs PROGRAM under Wine with
# CORVEL_E2E_PORT=COMn, stops the emulator, and exits with PROGRAM's status.
set -euo pipefail
sim=$1 wine_run=$2 port=$3
shift 3
sim_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do sim_args+=("$1"); shift; done
shift
if [ ! -x "$sim" ]; then
  echo "no tracker-sim at '$sim': build the dev preset's, or point CORVEL_TRACKER_SIM at one" >&2
  exit 1
fi

# The prefix wine-run uses; made here if nothing has run in it yet.
prefix=$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")
export WINEPREFIX="${WINEPREFIX:-$prefix}"
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i >/dev/null 2>&1 </dev/null

link="$WINEPREFIX/dosdevices/${port,,}"
rm -f "$link"
"$sim" --quiet --link "$link" "${sim_args[@]}" >/dev/null &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -f "$link"' EXIT
for _ in $(seq 100); do
  [ -L "$link" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "tracker-sim ended before its line was up" >&2; exit 1; }
  sleep 0.05
done
[ -L "$link" ] || { echo "tracker-sim made no line at $link" >&2; exit 1; }

CORVEL_E2E_PORT=$port "$wine_run" "$@"
