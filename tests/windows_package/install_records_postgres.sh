#!/usr/bin/env bash
# install_records_postgres.sh MSI PACKAGE_TXT STAGE EXAMPLE_PROFILE LINUX_BUILD TRACKER_SIM
# Installs the installer in a fresh Wine prefix, then runs the installed corvel-provision.exe (from
# %LOCALAPPDATA%\Programs, with only what the installer put beside it) against tracker-sim,
# recording into a PostgreSQL server on Linux (LINUX_BUILD's tests/history/postgres_tls_server)
# over TLS with the server's certificate checked: the package carries Qt's PostgreSQL driver,
# libpq and OpenSSL. Linux's psql then reads the record from the server.
set -euo pipefail
msi=$1 example_profile=$4 linux=$5 sim=$6
server=$linux/tests/history/postgres_tls_server
for program in "$server" "$sim"; do
  [ -x "$program" ] || { echo "no $program: build the dev preset and give its folder" >&2; exit 1; }
done
source "$(dirname "$0")/wine_prefix.sh"

work=$(mktemp -d)
chmod 755 "$work"
server_pid= holder_pid= sim_pid=
finish() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
  end_prefix
}
trap finish EXIT
wait_for() {
  local until=$((SECONDS + $1)); shift
  while [ $SECONDS -lt $until ]; do "$@" && return 0; sleep 0.1; done
  return 1
}

mkfifo "$work/server.in"
"$server" <"$work/server.in" >"$work/server.env" 2>"$work/server.err" &
server_pid=$!
# The server's input held open by a process of its own: every program started later would
# inherit a descriptor of this shell's, and Wine's services outlive the run.
sleep infinity >"$work/server.in" &
holder_pid=$!
wait_for 120 grep -q '^PG_READY=1$' "$work/server.env" ||
  fail "the PostgreSQL server did not start: $(cat "$work/server.err")"
# shellcheck disable=SC1091
source "$work/server.env"

wine msiexec /i "$(winepath -w "$msi")" /qn </dev/null || fail "msiexec /i ended with $?"
install_dir="$(windows_folder LOCALAPPDATA)\\Programs\\${PRODUCT}"

port=COM9
link="$WINEPREFIX/dosdevices/${port,,}"
"$sim" --quiet --link "$link" --imei 490154203237518 >/dev/null &
sim_pid=$!
wait_for 10 test -L "$link" || fail "tracker-sim made no line at $link"

place="postgresql://$PG_OWNER@localhost:$PG_PORT/$PG_DATABASE"
db="$place?sslmode=verify-full&sslrootcert=Z:$PG_CA"
status=0
wine "${install_dir}\\corvel-provision.exe" --history "$db" --station installed \
  "Z:${example_profile//\//\\}" "$port" >"$work/out" 2>"$work/err" </dev/null || status=$?
tr -d '\r' <"$work/err"
[ "$status" = 0 ] || fail "the installed corvel-provision.exe ended with $status"
grep -qx "history $place: every record written" <(tr -d '\r' <"$work/err") ||
  fail "the record was not written to the server"
read_back=$(psql -h "$PG_SOCKET" -p "$PG_PORT" -U "$PG_OWNER" -d "$PG_DATABASE" -Atc \
  "SELECT imei, result, station FROM provisioning_records")
[ "$read_back" = "490154203237518|ok|installed" ] || fail "psql read back '$read_back'"
echo "the installed corvel-provision.exe recorded into PostgreSQL over TLS: $read_back"
