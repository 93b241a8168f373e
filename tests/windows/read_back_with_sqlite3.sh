#!/usr/bin/env bash
# read_back_with_sqlite3.sh SQLITE3 -- COMMAND...
# Runs COMMAND (a Windows test under Wine) with CORVEL_E2E_OUT naming a fresh folder, where the test
# leaves the SQLite history corvel-provision.exe recorded, then reads that file with Linux's own
# sqlite3: what the Windows build writes is a plain SQLite database, whole and readable elsewhere.
set -euo pipefail
sqlite3=$1
shift 2
if [ ! -x "$sqlite3" ]; then
  echo "no sqlite3 at '$sqlite3' (Debian's sqlite3 package)" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
CORVEL_E2E_OUT=$out "$@"

expected="ok
490154203237518|ok|bench-w|13|64"
read_back=$("$sqlite3" "$out/history.sqlite" "PRAGMA integrity_check;" \
  "SELECT imei, result, station, json_array_length(steps), length(fingerprint) FROM provisioning_records;")
if [ "$read_back" != "$expected" ]; then
  printf 'sqlite3 read back:\n%s\nexpected:\n%s\n' "$read_back" "$expected" >&2
  exit 1
fi
echo "sqlite3 read the history back: ${read_back##*$'\n'}"
