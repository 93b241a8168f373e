#!/usr/bin/env bash
# unmap_host_ports.sh WINE_RUN
# Unmaps the COM ports that the Wine prefix maps to the host's own serial devices (a new prefix
# maps COM1 to /dev/ttyS0) and takes them out of the registry's serial-device map, so that no
# test ever writes to a real port. Wine maps them again when its server next starts anew.
set -euo pipefail
wine_run=$1
map='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'

# The prefix wine-run uses; made here if nothing has run in it yet.
prefix=$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")
export WINEPREFIX="${WINEPREFIX:-$prefix}"
# Wine's server first: its start is what maps them, through a service that may still be at work
# on a busy machine; until it has made the map there is nothing to list. Lines as
# "    \Device\Serial0    REG_SZ    COM1".
listing=
for _ in $(seq 40); do
  listing=$("$wine_run" reg query "$map" 2>/dev/null) && break
  sleep 0.5
done
if [ -z "$listing" ]; then
  echo "no serial-device map in this prefix: no host port is mapped"
fi

for link in "$WINEPREFIX"/dosdevices/com*; do
  [ -L "$link" ] || continue
  case "$(readlink "$link")" in
    /dev/ttyS* | /dev/ttyUSB* | /dev/ttyACM*) ;;
    *) continue ;;
  esac
  name=$(basename "$link")
  name=${name^^}
  rm -f "$link"
  awk -v port="$name" '$2 == "REG_SZ" && $3 == port { print $1 }' <<<"$listing" |
    while read -r value; do
      "$wine_run" reg delete "$map" /v "$value" /f >/dev/null
      echo "unmapped $name ($value)"
    done
done
