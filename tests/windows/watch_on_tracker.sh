#!/usr/bin/env bash
# watch_on_tracker.sh CASE TRACKER_SIM WINE_RUN BUILD_DIR PROFILE COMn
# corvel-provision.exe --watch as a station runs it on Windows, under Wine: a tracker is plugged
# the way a USB serial adapter's driver shows it (its COM name mapped to tracker-sim's line, then
# a value added under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM) and pulled out again (the value
# deleted). CASE:
#   configured  the tracker is configured and recorded; corvel-history.exe lists the record and
#               Debian's sqlite3 reads the same file on Linux
#   unplugged   a silent tracker pulled out mid-session ends as "line lost", before the exchange
#               would give up
#   labelled    with --sockets naming the COM port "Bench W", the report's slot is the label
#   learned     --learn-sockets: the port plugged is named 1, the file is written when the
#               operator ends with an empty line, and nothing is sent to the tracker
set -euo pipefail
case_name=$1 sim=$2 wine_run=$3 build=$4 profile=$5 port=$6
[ -x "$sim" ] || { echo "no tracker-sim at '$sim'" >&2; exit 1; }

prefix=$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")
export WINEPREFIX="${WINEPREFIX:-$prefix}" WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i >/dev/null 2>&1 </dev/null

key='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
value="\\Device\\CorvelWatch${port#COM}"
work=$(mktemp -d)
link="$WINEPREFIX/dosdevices/${port,,}"
windows_path() { echo "Z:${1//\//\\}"; }
reg() { wine reg "$@" >/dev/null 2>&1 </dev/null; }
station_pid=
sim_pid=
cleanup() {
  [ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  reg delete "$key" /v "$value" /f || true
  rm -f "$link"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; echo "--- station's standard error:" >&2; cat "$work/err" >&2 || true; exit 1; }
wait_for() {  # wait_for SECONDS COMMAND...: true once COMMAND succeeds
  local until=$((SECONDS + $1)); shift
  while [ $SECONDS -lt $until ]; do "$@" && return 0; sleep 0.1; done
  return 1
}

# A fresh prefix maps COM1 to the host's /dev/ttyS0 and lists it: nothing of the tests ever
# reaches the host's own port.
reg delete "$key" /v '\Device\Serial0' /f || true
rm -f "$WINEPREFIX/dosdevices/com1"

faults=()
[ "$case_name" = unplugged ] && faults=(--fault silence)
rm -f "$link"
# Every frame the tracker receives is printed after its PORT line.
"$sim" --link "$link" --imei 490154203237518 "${faults[@]}" >"$work/sim.log" &
sim_pid=$!
wait_for 10 test -L "$link" || fail "tracker-sim made no line at $link"

if [ "$case_name" = learned ]; then
  sockets="$work/sockets.ini"
  mkfifo "$work/typed"
  "$wine_run" "$build/corvel-provision.exe" --learn-sockets "$(windows_path "$sockets")" \
    <"$work/typed" >/dev/null 2>"$work/err" &
  learner=$!
  exec 3>"$work/typed"
  wait_for 60 grep -q 'Plug an adapter into the socket to call "1"' "$work/err" ||
    fail "the learner never asked for socket 1"
  reg add "$key" /v "$value" /t REG_SZ /d "$port" /f
  wait_for 30 grep -q "^1 = $port" "$work/err" || fail "the plug was not learned as 1"
  echo >&3
  status=0
  wait "$learner" || status=$?
  exec 3>&-
  cat "$work/err"
  [ "$status" = 0 ] || fail "--learn-sockets ended with status $status"
  grep -qx "1 = $port" "$sockets" || fail "the file does not name $port as 1"
  ! grep -qv '^PORT ' "$work/sim.log" || fail "something was sent to the tracker while learning"
  echo "PASSED: $case_name"
  exit 0
fi

socket_names=()
if [ "$case_name" = labelled ]; then
  printf '[sockets]\nBench W = %s\n' "$port" >"$work/sockets.ini"
  socket_names=(--sockets "$(windows_path "$work/sockets.ini")")
fi

history="$work/history.sqlite"
"$wine_run" "$build/corvel-provision.exe" --watch --same-device-id --station bench-w \
  --history "$(windows_path "$history")" --history-key "$(windows_path "$work/history.key")" \
  --report "$(windows_path "$work/report.jsonl")" "${socket_names[@]}" "$(windows_path "$profile")" \
  >/dev/null 2>"$work/err" &
wait_for 60 grep -q 'station ready' "$work/err" || fail "the station never said it was ready"
station_pid=$(pgrep -f "^$build/corvel-provision.exe --watch" | head -1)
[ -n "$station_pid" ] || fail "no corvel-provision.exe process"

reg add "$key" /v "$value" /t REG_SZ /d "$port" /f
report_written() { [ -s "$work/report.jsonl" ]; }
if [ "$case_name" = unplugged ]; then
  # Pulled out once the session is under way: Read Info's frame has reached the tracker. Real
  # time by its nature: the removal must reach the station within Read Info's real 20 s.
  wait_for 60 grep -q '^-> AA 55 01 E0' "$work/sim.log" || fail "the session never began"
  reg delete "$key" /v "$value" /f
fi
wait_for 60 report_written || fail "no report line"
kill -INT "$station_pid"
wait_for 30 grep -q 'configured' "$work/err" || fail "the station did not end on Ctrl+C"

line=$(head -1 "$work/report.jsonl")
echo "report: $line"
case $case_name in
  configured)
    grep -q "\"result\":\"ok\"" <<<"$line" || fail "the tracker was not configured"
    grep -q "\"slot\":\"$port\"" <<<"$line" || fail "the slot is not the COM name"
    listing=$("$wine_run" "$build/corvel-history.exe" --history "$(windows_path "$history")" \
              --format csv 2>&1)
    echo "$listing"
    grep -q '490154203237518' <<<"$listing" || fail "corvel-history.exe does not list the tracker"
    rows=$(sqlite3 "$history" \
      "SELECT count(*) FROM provisioning_records WHERE imei = '490154203237518' AND result = 'ok' AND station = 'bench-w'")
    [ "$rows" = 1 ] || fail "sqlite3 on Linux reads $rows records, not 1"
    [ "$(sqlite3 "$history" 'PRAGMA integrity_check')" = ok ] || fail "the database is damaged"
    ;;
  labelled)
    grep -q "\"result\":\"ok\"" <<<"$line" || fail "the tracker was not configured"
    grep -q '"slot":"Bench W"' <<<"$line" || fail "the slot is not the socket's label"
    grep -q 'Bench W: tracker plugged in' "$work/err" || fail "progress does not name the label"
    ;;
  unplugged)
    # Ended by the pull, not by the exchange's give-up (its 34th try, its reason "no reply
    # within 20 s"); how soon after the pull is the machine's business.
    grep -q '"reason":"line lost"' <<<"$line" || fail "the session did not end as line lost"
    grep -q '"failed_step":"read_info"' <<<"$line" || fail "the session did not end in Read Info"
    tries=$(grep -o '"tries":[0-9]*' <<<"$line" | head -1 | cut -d: -f2)
    [ -n "$tries" ] && [ "$tries" -lt 34 ] || fail "Read Info ran out of retransmissions ($tries tries)"
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "PASSED: $case_name"
