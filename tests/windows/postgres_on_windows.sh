#!/usr/bin/env bash
# postgres_on_windows.sh CASE LINUX_BUILD TRACKER_SIM WINE_RUN BUILD_DIR PROFILE COMn
# The shared history on PostgreSQL over TLS, from Windows: a server of the history tests' own on
# Linux (LINUX_BUILD's tests/history/postgres_tls_server: 127.0.0.1, its own CA, database
# `corvel`, station roles bench_l and bench_w), reached by corvel-provision.exe and
# corvel-history.exe under Wine with sslmode=verify-full, against tracker-sim on COMn; the Linux
# station is LINUX_BUILD's corvel-provision against a tracker-sim of its own. CASE:
#   two_stations  the owner's --init-server and --grant; a Linux and a Windows station record into
#                 the one history, each as its role; --verify finds no fault on either platform
#   device_id     the device ID the Linux station gave one tracker is refused to another at the
#                 Windows station, with only Read Info sent
#   wrong_ca      with an unrelated CA the records wait in the Windows journal; a run with the
#                 right one writes them, once each
#   roles         --init-server and --grant from Windows; the station role, with Qt's PostgreSQL
#                 driver on Windows, is refused UPDATE, DELETE and TRUNCATE by the server
set -euo pipefail
case_name=$1 linux=$2 sim=$3 wine_run=$4 build=$5 profile=$6 port=$7
server=$linux/tests/history/postgres_tls_server
for program in "$sim" "$server" "$linux/corvel-provision" "$linux/corvel-history"; do
  [ -x "$program" ] || { echo "no $program: build the dev preset and give its folder" >&2; exit 1; }
done

prefix=$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")
export WINEPREFIX="${WINEPREFIX:-$prefix}" WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i >/dev/null 2>&1 </dev/null

work=$(mktemp -d)
chmod 755 "$work"
link="$WINEPREFIX/dosdevices/${port,,}"
windows_path() { echo "Z:${1//\//\\}"; }
server_pid= holder_pid= win_sim= linux_sim=
cleanup() {
  [ -n "$win_sim" ] && kill "$win_sim" 2>/dev/null || true
  [ -n "$linux_sim" ] && kill "$linux_sim" 2>/dev/null || true
  # The server stops when its input closes.
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null || true
  rm -f "$link"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
wait_for() {  # wait_for SECONDS COMMAND...: true once COMMAND succeeds
  local until=$((SECONDS + $1)); shift
  while [ $SECONDS -lt $until ]; do "$@" && return 0; sleep 0.1; done
  return 1
}
said() {  # said NAME: what the last run of NAME printed, for the log
  echo "--- $1: status $(cat "$work/$1.status"), standard output:"; cat "$work/$1.out"
  echo "--- $1: standard error:"; cat "$work/$1.err"
}
# run NAME PROGRAM ARGS...: its status, output and errors kept under NAME.
run() {
  local name=$1; shift
  local status=0
  "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || status=$?
  tr -d '\r' <"$work/$name.err" >"$work/$name.err.lf" && mv "$work/$name.err.lf" "$work/$name.err"
  echo "$status" >"$work/$name.status"
  said "$name"
}
status_of() { cat "$work/$1.status"; }

mkfifo "$work/server.in"
"$server" <"$work/server.in" >"$work/server.env" 2>"$work/server.err" &
server_pid=$!
# The server's input held open by a process of its own: every program started later would
# inherit a descriptor of this shell's, and Wine's services outlive the run.
sleep infinity >"$work/server.in" &
holder_pid=$!
wait_for 120 grep -q '^PG_READY=1$' "$work/server.env" ||
  { cat "$work/server.err" >&2; fail "the PostgreSQL server did not start"; }
# shellcheck disable=SC1091
source "$work/server.env"

imei_w=356938035643809 imei_l=490154203237518
rm -f "$link"
# Every frame the tracker receives is printed after its PORT line.
"$sim" --link "$link" --imei "$imei_w" >"$work/sim-w.log" &
win_sim=$!
"$sim" --quiet --link "$work/tty-l" --imei "$imei_l" >/dev/null &
linux_sim=$!
wait_for 10 test -L "$link" || fail "tracker-sim made no line at $link"
wait_for 10 test -L "$work/tty-l" || fail "tracker-sim made no line at $work/tty-l"

# One key for both stations. The Linux station's journal is the case's own; the Windows one's is
# the prefix user's (Wine sets %LOCALAPPDATA% from the prefix's registry, whatever Linux's
# environment says), shared with the tier's other cases: a station name of this run's own keeps
# its chain apart from theirs.
key=$work/history.key
export XDG_DATA_HOME=$work/linux/data XDG_CONFIG_HOME=$work/linux/config
station_w=bench-w-$case_name-$$
db() {  # db ROLE CA: the DB string over TLS, the server's certificate checked against CA
  echo "postgresql://$1@localhost:$PG_PORT/$PG_DATABASE?sslmode=verify-full&sslrootcert=$2"
}
ca_w="Z:$PG_CA"
db_l=$(db bench_l "$PG_CA") db_w=$(db bench_w "$ca_w")
provision_l() { run "$1" "$linux/corvel-provision" --history "$db_l" --station bench-l \
                  --history-key "$key" "${@:2}" "$profile" "$work/tty-l"; }
provision_w() { run "$1" "$wine_run" "$build/corvel-provision.exe" --history "$2" \
                  --station "$station_w" --history-key "$(windows_path "$key")" "${@:3}" \
                  "$(windows_path "$profile")" "$port"; }
history_w() { run "$1" "$wine_run" "$build/corvel-history.exe" "${@:2}"; }
listed_w() {  # listed_w NAME: the records corvel-history.exe lists, one JSON line each
  history_w "$1" --history "$db_w" --format jsonl
  [ "$(status_of "$1")" = 0 ] || fail "corvel-history.exe did not list the history"
}
written() {  # written NAME DB: the run ended 0 with every record in the database
  [ "$(status_of "$1")" = 0 ] || fail "$1 ended with status $(status_of "$1")"
  grep -qx "history ${2%%\?*}: every record written" "$work/$1.err" ||
    fail "$1 did not write every record"
}
init_l() {
  run init "$linux/corvel-history" --init-server "$(db "$PG_OWNER" "$PG_CA")" \
    --grant bench_l --grant bench_w
  [ "$(status_of init)" = 0 ] || fail "--init-server failed"
}

case $case_name in
  two_stations)
    init_l
    provision_l linux --same-device-id
    written linux "$db_l"
    provision_w windows "$db_w" --same-device-id
    written windows "$db_w"
    listed_w listed
    [ "$(jq -s 'length' "$work/listed.out")" = 2 ] || fail "not two records"
    [ "$(jq -rs 'map("\(.station) \(.imei) \(.result)") | sort | join(",")' "$work/listed.out")" = \
      "bench-l $imei_l ok,$station_w $imei_w ok" ] || fail "not one ok record from each station"
    verified="verified: 2 stations, 2 chains, 2 records (0 from before chains), 0 faults"
    run verify-l "$linux/corvel-history" --verify --history "$db_l" --history-key "$key"
    [ "$(status_of verify-l)" = 0 ] && grep -qx "$verified" "$work/verify-l.out" ||
      fail "--verify on Linux found a fault"
    history_w verify-w --verify --history "$db_w" --history-key "$(windows_path "$key")"
    [ "$(status_of verify-w)" = 0 ] && grep -qx "$verified" "$work/verify-w.out" ||
      fail "--verify on Windows found a fault"
    ;;
  device_id)
    init_l
    provision_l linux
    written linux "$db_l"
    given=$("$linux/corvel-history" --history "$db_l" --format jsonl |
            jq -r 'select(.station == "bench-l") | .started')
    provision_w windows "$db_w"
    [ "$(status_of windows)" = 1 ] || fail "the Windows station did not fail the tracker"
    reason="device ID 80571924603 was given to IMEI $imei_l on $given at bench-l"
    [ "$(jq -r '"\(.result) \(.failed_step) \(.reason)"' "$work/windows.out")" = \
      "failed device_id $reason" ] || fail "not refused at device_id with: $reason"
    [ "$(grep -c '^-> ' "$work/sim-w.log")" = 1 ] || fail "more than Read Info reached the tracker"
    ;;
  wrong_ca)
    init_l
    db_wrong=$(db bench_w "Z:$PG_WRONG_CA")
    for waiting in 1 2; do
      provision_w "wrong-$waiting" "$db_wrong" --same-device-id
      [ "$(status_of "wrong-$waiting")" = 0 ] || fail "the tracker was not configured"
      grep -q "the history ${db_w%%\?*} is unreachable: .*certificate verify failed.*; its records wait in the journal$" \
        "$work/wrong-$waiting.err" || fail "libpq's reason was not given"
      grep -q "^history ${db_w%%\?*}: $waiting record" "$work/wrong-$waiting.err" ||
        fail "not $waiting records waiting in the journal"
    done
    provision_w right "$db_w" --same-device-id
    written right "$db_w"
    for listing in 1 2; do
      listed_w "listed-$listing"
      [ "$(jq -s 'length' "$work/listed-$listing.out")" = 3 ] || fail "not three records"
      [ "$(jq -rs 'map(.id) | unique | length' "$work/listed-$listing.out")" = 3 ] ||
        fail "a record written twice"
    done
    ;;
  roles)
    history_w init --init-server "$(db "$PG_OWNER" "$ca_w")" --grant bench_w
    [ "$(status_of init)" = 0 ] || fail "--init-server from Windows failed"
    provision_w windows "$db_w"
    written windows "$db_w"
    run sql "$wine_run" "$build/tests/windows/sql_as_role.exe" localhost "$PG_PORT" "$PG_DATABASE" \
      bench_w "sslmode=verify-full;sslrootcert=$ca_w" \
      "UPDATE provisioning_records SET result = 'failed'" "DELETE FROM provisioning_records" \
      "TRUNCATE provisioning_records"
    [ "$(status_of sql)" = 0 ] || fail "the station role did not connect from Windows"
    [ "$(grep -c '^refused: .*permission denied for table provisioning_records' "$work/sql.out")" = 3 ] ||
      fail "the server did not refuse every change"
    listed_w listed
    [ "$(jq -r '"\(.station) \(.result)"' "$work/listed.out")" = "$station_w ok" ] ||
      fail "the record changed"
    history_w verify --verify --history "$db_w" --history-key "$(windows_path "$key")"
    [ "$(status_of verify)" = 0 ] || fail "--verify found a fault"
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "PASSED: $case_name"
