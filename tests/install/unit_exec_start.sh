#!/usr/bin/env bash
# Prints the ExecStart= command of a corvel-provision-station unit as systemd would run it, one
# word per line, with the system's places swapped for a test's own:
#
#   PROGRAM           for /usr/bin/corvel-provision (wherever the unit's program is)
#   CREDENTIALS_DIR   for %d, the folder systemd hands the credentials in
#   SOCKETS_FILE      for /etc/corvel-config/sockets.ini
#   REPORT_FILE       for /var/lib/corvel-config/report.jsonl
#   STATION_OPTIONS   for $CORVEL_STATION_OPTIONS, split into words on blanks as systemd does
#                     (unset or empty: no words)
#
# A variable left unset keeps the unit's own word. Use:
#
#   mapfile -t command < <(CREDENTIALS_DIR=... unit_exec_start.sh STAGED_UNIT)
#   "${command[@]}"
#
# The unit's line has no quotes, continuations or other specifiers; meeting one fails rather than
# splitting the line differently from systemd.
#
#   unit_exec_start.sh UNIT
set -euo pipefail

unit="${1:?usage: unit_exec_start.sh UNIT}"
line="$(sed -n 's/^ExecStart=//p' "$unit")"
if [ -z "$line" ] || [ "$(printf '%s\n' "$line" | wc -l)" -ne 1 ]; then
  echo "unit_exec_start: $unit has not exactly one ExecStart= line" >&2
  exit 2
fi
if [[ "$line" == *[\"\'\\]* ]]; then
  echo "unit_exec_start: quotes or backslashes in ExecStart= are not handled: $line" >&2
  exit 2
fi

read -r -a words <<<"$line"
first=1
for word in "${words[@]}"; do
  if [ "$first" = 1 ]; then
    first=0
    # systemd's prefixes (-, @, +, !) change how the program runs, not what it is.
    [[ "$word" == [-@+!]* ]] && {
      echo "unit_exec_start: ExecStart= prefixes are not handled: $word" >&2
      exit 2
    }
    printf '%s\n' "${PROGRAM:-$word}"
    continue
  fi
  case "$word" in
  "\$CORVEL_STATION_OPTIONS")
    read -r -a options <<<"${STATION_OPTIONS:-}"
    [ "${#options[@]}" -eq 0 ] || printf '%s\n' "${options[@]}"
    ;;
  /etc/corvel-config/sockets.ini) printf '%s\n' "${SOCKETS_FILE:-$word}" ;;
  /var/lib/corvel-config/report.jsonl) printf '%s\n' "${REPORT_FILE:-$word}" ;;
  %d/*) printf '%s\n' "${CREDENTIALS_DIR:-%d}/${word#%d/}" ;;
  *%* | *'$'*)
    echo "unit_exec_start: a specifier or variable not handled: $word" >&2
    exit 2
    ;;
  *) printf '%s\n' "$word" ;;
  esac
done
