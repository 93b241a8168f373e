#!/usr/bin/env bash
# The headless station's service as the package installs it (prefix /usr, into a stage):
# the unit as systemd-analyze judges it beside the system's own units, the system user made
# by systemd-sysusers from the installed file, the sockets template, and unit_exec_start.sh on
# the staged unit. Then a scratch prefix: everything stays inside it.
#
#   check_station_service.sh BUILD_DIR SYSTEMD_UNIT_DIR SYSUSERS_DIR
set -euo pipefail

build="$1"
system_unit_dir="$2"
sysusers_dir="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

status=0
fail() {
  echo "station service: $*" >&2
  status=1
}

stage="$scratch/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
unit="$stage$system_unit_dir/corvel-provision-station.service"
sysusers="$stage$sysusers_dir/corvel-config.conf"
sockets="$stage/etc/corvel-config/sockets.ini"
for file in "$unit" "$sysusers" "$sockets"; do
  [ -f "$file" ] || fail "missing ${file#"$stage"}"
done
[ "$status" -eq 0 ] || exit 1

# systemd-analyze resolves the unit's dependencies (modprobe@.service, multi-user.target,
# sysinit.target ...) inside --root, where absolute symbolic links point back into the stage:
# the system's units are copied in, without replacing the staged one.
cp -a --no-clobber "$system_unit_dir/." "$stage$system_unit_dir/"
# It exits 0 on an unknown key or a value it cannot parse; only its standard error tells.
if ! verdict="$(systemd-analyze verify --man=no --root="$stage" "$unit" 2>&1 >/dev/null)"; then
  fail "systemd-analyze verify failed: $verdict"
elif [ -n "$verdict" ]; then
  fail "systemd-analyze verify: $verdict"
fi
# systemd-analyze does not look at [Install].
read -r -a targets <<<"$(sed -n 's/^WantedBy=//p' "$unit" | tr '\n' ' ')"
for target in "${targets[@]}"; do
  [ -f "$stage$system_unit_dir/$target" ] || fail "WantedBy=$target is no unit of the system"
done

# The user the unit runs as is the one the sysusers file makes, its home the state folder.
user="$(sed -n 's/^User=//p' "$unit")"
state="$(sed -n 's/^StateDirectory=//p' "$unit")"
root="$scratch/root"
mkdir -p "$root/etc" "$root$sysusers_dir"
printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\ndialout:x:20:\n' >"$root/etc/group"
cp "$sysusers" "$root$sysusers_dir/"
# By name, as the package's postinst asks for it.
if ! made="$(systemd-sysusers --root="$root" corvel-config.conf 2>&1)"; then
  fail "systemd-sysusers failed: $made"
fi
home="$(awk -F: -v user="$user" '$1 == user { print $6 }' "$root/etc/passwd")"
[ -n "$home" ] || fail "no user $user after systemd-sysusers"
[ -z "$home" ] || [ "$home" = "/var/lib/$state" ] ||
  fail "$user's home is $home, its state folder /var/lib/$state"
grep -qE "^dialout:[^:]*:[^:]*:(.*,)?$user(,|\$)" "$root/etc/group" ||
  fail "$user is not in dialout: $(grep '^dialout:' "$root/etc/group")"

# The template: readable by all, nothing but comments and the header.
[ "$(stat -c %a "$sockets")" = 644 ] || fail "sockets.ini has mode $(stat -c %a "$sockets")"
content="$(grep -v -E '^[[:space:]]*([#;].*)?$' "$sockets")"
[ "$content" = "[sockets]" ] || fail "sockets.ini holds more than its header: $content"

# The command line with the test's places: nothing of the system's is left.
mapfile -t command < <(PROGRAM="$scratch/corvel-provision" CREDENTIALS_DIR="$scratch/credentials" \
  SOCKETS_FILE="$scratch/sockets.ini" REPORT_FILE="$scratch/report.jsonl" \
  STATION_OPTIONS="--device-ids $scratch/ids.csv  --station bench-1" \
  "$here/unit_exec_start.sh" "$unit")
[ "${command[0]:-}" = "$scratch/corvel-provision" ] ||
  fail "unit_exec_start: program ${command[0]:-none}"
for word in "${command[@]}"; do
  case "$word" in
  *%* | *'$'* | /etc/* | /var/* | /usr/*) fail "unit_exec_start left $word" ;;
  esac
done
wanted_words=(--watch "$scratch/credentials/profile" "$scratch/sockets.ini" "$scratch/report.jsonl")
for wanted in "${wanted_words[@]}"; do
  printf '%s\n' "${command[@]}" | grep -qxF -- "$wanted" || fail "unit_exec_start: no $wanted"
done
[ "${command[*]: -4}" = "--device-ids $scratch/ids.csv --station bench-1" ] ||
  fail "unit_exec_start: the options are not the last words: ${command[*]}"
mapfile -t bare < <("$here/unit_exec_start.sh" "$unit")
[ "$((${#command[@]} - ${#bare[@]}))" = 4 ] ||
  fail "unit_exec_start: empty options are not no words"

# Any other prefix keeps every file, and the unit's program, inside it.
elsewhere="$scratch/elsewhere"
DESTDIR="$elsewhere" cmake --install "$build" --prefix /opt/corvel >/dev/null
outside="$(find "$elsewhere" -type f -not -path "$elsewhere/opt/corvel/*")"
[ -z "$outside" ] || fail "an install to /opt/corvel put files elsewhere: $outside"
grep -q '^ExecStart=/opt/corvel/bin/corvel-provision ' \
  "$elsewhere/opt/corvel/lib/systemd/system/corvel-provision-station.service" ||
  fail "the unit installed to /opt/corvel does not run /opt/corvel/bin/corvel-provision"

if [ "$status" -eq 0 ]; then
  echo "station service: unit, user, sockets template and command line in place"
fi
exit "$status"
